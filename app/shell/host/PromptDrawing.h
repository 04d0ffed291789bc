#pragma once

class QQuickWindow;

namespace vigil {

class MySocket;

// Draws what a relay answer changed as soon as the link has handed it on, rather than at the
// window's next update tick. A desktop window's tick comes a fixed 5 ms after the first change
// asks for it, and a tap (a pressed button, the busy view) asks long before the answer arrives:
// the answer then waited for a tick that was set at the tap, or for the one after it. Only a line
// handed on at once (the first after a quiet frame) draws at once; lines in a burst keep their
// one frame each.
void drawAnswersPromptly(QQuickWindow& window, MySocket& link);

} // namespace vigil
