// The picker wheel's physics per displayed frame: drags, flings past the end, snaps and glides,
// stepped on a manual clock. Run under callgrind; every instruction inside MyPickerWheel::step
// counts.
#include "MyPickerWheel.h"
#include "Scheduler.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace vigil;

namespace {
// Kept out of line so that callgrind can tell the loop from the start-up.
[[gnu::noinline]] void runFrames(ManualClock& clock, Scheduler& scheduler, MyPickerWheel& wheel,
                                 int frames) {
    int frame = 0;
    while (frame < frames) {
        // A fling: a fast drag of eight frames, then the wheel coasts, snaps and glides.
        wheel.press(100, 400);
        for (int i = 1; i <= 8 && frame < frames; ++i, ++frame) {
            wheel.move(100, 400 - i * 45.0 * ((frame / 100) % 2 ? -1 : 1), true);
            clock.advance(scheduler.nextDue() - clock.nowMs());
        }
        wheel.release(0, false);
        for (int i = 0; i < 92 && frame < frames; ++i, ++frame)
            clock.advance(scheduler.nextDue() - clock.nowMs());
    }
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int frames = argc > 1 ? std::max(1, atoi(argv[1])) : 6000;
    ManualClock clock;
    Scheduler scheduler(clock);
    MyPickerWheel::Options options;
    for (int i = 0; i < 24; ++i)
        options.labels << QString::number(i);
    options.height = 300;
    options.startIndex = 12;
    MyPickerWheel wheel(scheduler, options);
    runFrames(clock, scheduler, wheel, frames);
    std::printf("%d frames, value %s\n", frames, qPrintable(wheel.getValue()));
    return 0;
}
