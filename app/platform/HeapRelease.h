#pragma once

namespace vigil {

// Gives the heap's free pages back to the system. glibc keeps what the process frees (a left
// screen's view and its compiled components) resident for later use; each screen visited would
// then leave the process larger. Other allocators give it back by themselves: a no-op there.
void releaseFreeHeap();

} // namespace vigil
