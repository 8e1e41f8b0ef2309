#pragma once
// Runs a helper program (xdotool, xclip, import, pdfinfo...) to its end while
// the test's windows go on answering the X server: xclip asks the program for
// the clipboard, xdotool waits for the window manager, and a click the tool
// sets off is handled only when the program serves its events.
#include <QApplication>
#include <QProcess>
#include <QStringList>

#include <chrono>
#include <string>

struct ServedRun {
    int exitCode = -1;  // -1 when it did not start, crashed or was ended at the guard
    std::string output;
    long long ms = 0;  // how long it ran, as seen by the test
};

// The program's end may be seen inside processEvents (its notifier is served
// there, and a modal window's loop runs there too); QProcess::waitForFinished
// then answers false for good, so the process's state is what tells. A wait
// on its answer alone ran until the guard, a minute, whenever the end fell
// into processEvents, which a loaded machine makes likely.
inline ServedRun RunServed(const QString& program, const QStringList& args,
                           std::chrono::seconds guard = std::chrono::seconds(60))
{
    using namespace std::chrono;
    const auto start = steady_clock::now();
    QProcess p;
    p.start(program, args);
    const auto deadline = start + guard;
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(5) && steady_clock::now() < deadline)
        QApplication::processEvents(QEventLoop::AllEvents);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(1000);
    }
    ServedRun run;
    const bool started = p.error() != QProcess::FailedToStart;
    run.exitCode = started && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.output = p.readAllStandardOutput().toStdString();
    run.ms = duration_cast<milliseconds>(steady_clock::now() - start).count();
    return run;
}
