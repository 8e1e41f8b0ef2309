#pragma once
// Serves the GUI thread's event queue until `done` holds, for at most a
// minute (a guard only); returns whether it holds (for work the event queue finishes,
// such as a window freed after its close).
#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

inline bool WaitFor(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}
