#pragma once
// The media player window heard for real, shared by its tests: a tone file
// written sample by sample, the test's own sound server whose null sink's
// monitor is recorded while the test runs, and what a channel of that
// recording holds, measured (tone, level, purity, gaps, silence after it).
// A test program that includes this takes turns with the others that start
// sound servers (it names platform/SoundServer.h itself, for the test
// declarations to see).
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <memory>
#include <string>
#include <vector>

#include "mainwindow/MediaPlayer.h"
#include "platform/SoundServer.h"
#include "support/GuiThreadWatchdog.h"

namespace media_sound {

inline constexpr int kMonitorRate = 48000;  // the test server's null sink
inline constexpr double kToneHz = 1000.0;
inline constexpr double kLeftPeak = 0.5;    // of full scale: -9.03 dBFS RMS
inline constexpr double kRightPeak = 0.25;  // -15.05 dBFS RMS
inline const String kIdleCaption = "Test BETA media player -- Internal use";
// The bound of every wait: a guard against a wait that never ends, never
// what a test measures (a loaded machine takes seconds where an idle one
// takes milliseconds).
inline constexpr int kGuardMs = 120000;

// Serves the Qt event queue until `done` holds or `ms` have passed.
inline bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return done();
}

inline void PutLe(std::ofstream& out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(char((v >> (8 * i)) & 0xFF));
}

// A 16-bit RIFF file of the tone: stereo at kLeftPeak left and kRightPeak
// right, or mono at kLeftPeak.
inline void WriteToneWave(const std::filesystem::path& file, int rate, double seconds, int channels = 2)
{
    const std::uint32_t frames = std::uint32_t(std::lround(rate * seconds));
    const std::uint32_t frameBytes = 2 * std::uint32_t(channels);
    const std::uint32_t dataBytes = frames * frameBytes;
    std::string data;
    data.reserve(dataBytes);
    const auto put = [&data](double v) {
        const auto s = std::uint16_t(std::int16_t(std::lround(v * 32767)));
        data.push_back(char(s & 0xFF));
        data.push_back(char(s >> 8));
    };
    for (std::uint32_t n = 0; n < frames; ++n) {
        const double s = std::sin(2 * std::numbers::pi * kToneHz * n / rate);
        put(kLeftPeak * s);
        if (channels == 2)
            put(kRightPeak * s);
    }
    std::ofstream out(file, std::ios::binary);
    out.write("RIFF", 4);
    PutLe(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, std::uint32_t(channels), 2);
    PutLe(out, std::uint32_t(rate), 4);
    PutLe(out, std::uint32_t(rate) * frameBytes, 4);
    PutLe(out, frameBytes, 2);
    PutLe(out, 16, 2);
    out.write("data", 4);
    PutLe(out, dataBytes, 4);
    out.write(data.data(), std::streamsize(data.size()));
}

// What a channel of the recording holds, measured over whole periods of
// the steady part of the tone.
struct ToneMeasure {
    bool found = false;
    double seconds = 0;      // from the first to the last sample above a tenth of the peak
    double longestGapMs = 0; // the longest run below that inside the tone
    double hz = 0;
    double rms = 0;          // of full scale
    double residual = 0;     // RMS left after the best sine at `hz`, relative to `rms`
    std::size_t silentAfter = 0;  // samples after the tone's end
};

inline ToneMeasure Measure(const std::vector<double>& x, double peak)
{
    ToneMeasure m;
    const double threshold = 0.1 * peak;
    std::size_t first = x.size(), last = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > threshold) {
            first = std::min(first, i);
            last = i;
        }
    if (first >= x.size())
        return m;
    m.found = true;
    m.seconds = double(last - first + 1) / kMonitorRate;
    m.silentAfter = x.size() - 1 - last;
    std::size_t run = 0, longest = 0;
    for (std::size_t i = first; i <= last; ++i) {
        run = std::fabs(x[i]) > threshold ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    m.longestGapMs = 1000.0 * double(longest) / kMonitorRate;
    // The steady part: a tenth of a second in from either end.
    const std::size_t margin = kMonitorRate / 10;
    if (last - first < 3 * margin)
        return m;
    std::vector<double> crossings;  // rising zero crossings, in samples
    for (std::size_t i = first + margin; i + 1 <= last - margin; ++i)
        if (x[i] < 0 && x[i + 1] >= 0)
            crossings.push_back(double(i) + x[i] / (x[i] - x[i + 1]));
    if (crossings.size() < 3)
        return m;
    const double periods = double(crossings.size() - 1);
    m.hz = periods * kMonitorRate / (crossings.back() - crossings.front());
    // Level and purity over the whole periods between the first and last crossing.
    const std::size_t a = std::size_t(std::ceil(crossings.front()));
    const std::size_t b = std::size_t(std::floor(crossings.back()));
    double sum2 = 0, c = 0, s = 0;
    for (std::size_t i = a; i < b; ++i) {
        sum2 += x[i] * x[i];
        const double w = 2 * std::numbers::pi * m.hz * double(i) / kMonitorRate;
        c += x[i] * std::cos(w);
        s += x[i] * std::sin(w);
    }
    const double n = double(b - a);
    m.rms = std::sqrt(sum2 / n);
    const double cosAmp = 2 * c / n, sinAmp = 2 * s / n;
    double rest2 = 0;
    for (std::size_t i = a; i < b; ++i) {
        const double w = 2 * std::numbers::pi * m.hz * double(i) / kMonitorRate;
        const double e = x[i] - cosAmp * std::cos(w) - sinAmp * std::sin(w);
        rest2 += e * e;
    }
    m.residual = std::sqrt(rest2 / n) / m.rms;
    return m;
}

class MediaPlayerSoundFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::string why = soundserver::SharedServerMissing(); !why.empty())
            GTEST_SKIP() << why;
        if (QStandardPaths::findExecutable("parec").isEmpty())
            GTEST_SKIP() << "parec is not installed (pulseaudio-utils, scripts/install-deps.sh)";
        char name[] = "/tmp/korvelle-media-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder_ = name;
        window_ = NewForm<TMPLwin>(nullptr);
    }
    void TearDown() override
    {
        delete window_;
        window_ = nullptr;
        if (recorder_.state() != QProcess::NotRunning) {
            recorder_.terminate();
            recorder_.waitForFinished(3000);
        }
        if (!folder_.empty())
            std::filesystem::remove_all(folder_);
        watchdog_.reset();
    }

    // Starts the test's own sound server and records its default sink's
    // monitor until the end of the test; returns once the first samples
    // arrived (a new server's monitor gives them after up to two seconds,
    // its idle block, and the tone must not start before). Skips the test
    // when the server cannot start.
    void StartRecording()
    {
        if (std::string why = server_.Start(); !why.empty())
            GTEST_SKIP() << why;
        // Only now: the server's start blocks the GUI thread for as long as
        // it takes.
        Guard();
        QObject::connect(&recorder_, &QProcess::readyReadStandardOutput, &recorder_,
                         [this] { recorded_.append(recorder_.readAllStandardOutput()); });
        recorder_.start("parec", {"--device=korvelle_test.monitor", "--rate=48000", "--channels=2",
                                  "--format=s16le", "--raw", "--latency-msec=20"});
        ASSERT_TRUE(recorder_.waitForStarted(kGuardMs)) << recorder_.errorString().toStdString();
        ASSERT_TRUE(WaitFor([this] { return recorded_.size() >= 4 * kMonitorRate / 100; }, kGuardMs))
            << "the monitor gave no samples";
    }

    // One channel of what was recorded, in full scale.
    std::vector<double> Channel(int channel) const { return Channel(channel, 0); }
    // The same from frame `from` on.
    std::vector<double> Channel(int channel, std::size_t from) const
    {
        const auto* p = reinterpret_cast<const std::int16_t*>(recorded_.constData());
        const std::size_t frames = RecordedFrames();
        std::vector<double> x(frames - std::min(from, frames));
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = p[2 * (from + i) + channel] / 32768.0;
        return x;
    }
    std::size_t RecordedFrames() const { return std::size_t(recorded_.size()) / 4; }
    // For a wait on the recording that runs out: a recorder that stopped
    // delivering looks like silence, or like a tone that never ends.
    std::string RecorderState() const
    {
        return std::to_string(RecordedFrames()) + " frames recorded, recorder " +
               (recorder_.state() == QProcess::Running ? std::string("running")
                                                       : "ended (" + std::to_string(recorder_.exitCode()) + ")");
    }

    // The samples of `x` from frame `from` on.
    static std::vector<double> Since(const std::vector<double>& x, std::size_t from)
    {
        return std::vector<double>(x.begin() + std::ptrdiff_t(std::min(from, x.size())), x.end());
    }

    // Ends a test whose GUI thread hangs from now on.
    void Guard()
    {
        if (!watchdog_)
            watchdog_ = std::make_unique<GuiThreadWatchdog>();
    }

    // Opens a file of the folder through the lists, as a double click does.
    void OpenThroughLists(const char* file, int maskItem)
    {
        Guard();
        window_->ShowFolder(folder_.string());
        window_->ComboBox1->SetItemIndex(maskItem);
        window_->ComboBox1Change(window_->ComboBox1);
        const auto items = window_->FileListBox1->Items()->Items();
        const auto at = std::find(items.begin(), items.end(), String(file));
        ASSERT_NE(at, items.end()) << file << " is not listed under " << window_->FileMask();
        window_->FileListBox1->SetItemIndex(int(at - items.begin()));
        window_->FileListBox1DblClick(window_->FileListBox1);
        ASSERT_TRUE(window_->Player->IsOpen()) << window_->Panel1->Caption();
    }

    soundserver::PrivateServer server_;
    // Ends a test whose GUI thread hangs (on a lock of the player's thread
    // or the sound library's, say) within half a minute, with the stacks of
    // its threads.
    std::unique_ptr<GuiThreadWatchdog> watchdog_;
    std::filesystem::path folder_;
    TMPLwin* window_ = nullptr;
    QProcess recorder_;
    QByteArray recorded_;
};

}  // namespace media_sound
