#pragma once

namespace vigil {

// Gives the heap's free pages back to the system. glibc keeps what the process frees (a left
// screen's view and its compiled components) resident for later use; each screen visited would
// then leave the process larger. Other allocators give it back by themselves: a no-op there.
void releaseFreeHeap();

// Keeps large blocks (a decoded picture, a long list's buffers) in mappings of their own, given
// back whole when freed. glibc otherwise raises that bound to the size of each large block freed,
// and the next ones of that size are cut from the heap, leaving holes between the small long-lived
// blocks around them. Called first thing in main(); a no-op for other allocators.
void keepLargeBlocksApart();

// At most two helper threads for Qt's software painting, which splits each large fill over the
// global thread pool: that has a thread for every core, each keeping its stack and its own malloc
// arena for good. Two keep most of the gain for a window of a phone's size. Called once the
// application object exists.
void keepFewPainterThreads();

} // namespace vigil
