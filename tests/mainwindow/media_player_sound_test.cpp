// The media player window heard for real: a tone file played through the
// window's buttons comes out of the desktop's default output (the test sound
// server's null sink) at its frequency and level, recorded from that sink's
// monitor; the buttons that move, pause and eject act on what is heard; and
// a file the decoder refuses shows the decoder's words in the display panel.
// Each test runs its own sound server, so nothing else plays into the monitor.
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
#include <string>
#include <vector>

#include "mainwindow/MediaPlayer.h"
#include "platform/SoundServer.h"

namespace {

constexpr int kMonitorRate = 48000;  // the test server's null sink
constexpr double kToneHz = 1000.0;
constexpr double kLeftPeak = 0.5;    // of full scale: -9.03 dBFS RMS
constexpr double kRightPeak = 0.25;  // -15.05 dBFS RMS
const String kIdleCaption = "Test BETA media player -- Internal use";
// The bound of every wait: a guard against a wait that never ends, never
// what a test measures (a loaded machine takes seconds where an idle one
// takes milliseconds).
constexpr int kGuardMs = 120000;

// Serves the Qt event queue until `done` holds or `ms` have passed.
bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return done();
}

void PutLe(std::ofstream& out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(char((v >> (8 * i)) & 0xFF));
}

// A 16-bit stereo RIFF file: the tone at kLeftPeak left and kRightPeak right.
void WriteToneWave(const std::filesystem::path& file, int rate, double seconds)
{
    const std::uint32_t frames = std::uint32_t(std::lround(rate * seconds));
    const std::uint32_t dataBytes = frames * 4;
    std::ofstream out(file, std::ios::binary);
    out.write("RIFF", 4);
    PutLe(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, 2, 2);
    PutLe(out, std::uint32_t(rate), 4);
    PutLe(out, std::uint32_t(rate) * 4, 4);
    PutLe(out, 4, 2);
    PutLe(out, 16, 2);
    out.write("data", 4);
    PutLe(out, dataBytes, 4);
    for (std::uint32_t n = 0; n < frames; ++n) {
        const double s = std::sin(2 * std::numbers::pi * kToneHz * n / rate);
        PutLe(out, std::uint16_t(std::int16_t(std::lround(kLeftPeak * 32767 * s))), 2);
        PutLe(out, std::uint16_t(std::int16_t(std::lround(kRightPeak * 32767 * s))), 2);
    }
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

ToneMeasure Measure(const std::vector<double>& x, double peak)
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

class MediaPlayerSound : public ::testing::Test {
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
        if (recorder_.state() != QProcess::NotRunning) {
            recorder_.terminate();
            recorder_.waitForFinished(3000);
        }
        if (!folder_.empty())
            std::filesystem::remove_all(folder_);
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
        QObject::connect(&recorder_, &QProcess::readyReadStandardOutput, &recorder_,
                         [this] { recorded_.append(recorder_.readAllStandardOutput()); });
        recorder_.start("parec", {"--device=korvelle_test.monitor", "--rate=48000", "--channels=2",
                                  "--format=s16le", "--raw", "--latency-msec=20"});
        ASSERT_TRUE(recorder_.waitForStarted(kGuardMs)) << recorder_.errorString().toStdString();
        ASSERT_TRUE(WaitFor([this] { return recorded_.size() >= 4 * kMonitorRate / 100; }, kGuardMs))
            << "the monitor gave no samples";
    }

    // One channel of what was recorded, in full scale.
    std::vector<double> Channel(int channel) const
    {
        const auto* p = reinterpret_cast<const std::int16_t*>(recorded_.constData());
        const std::size_t frames = std::size_t(recorded_.size()) / 4;
        std::vector<double> x(frames);
        for (std::size_t i = 0; i < frames; ++i)
            x[i] = p[2 * i + channel] / 32768.0;
        return x;
    }

    // The samples of `x` from frame `from` on.
    static std::vector<double> Since(const std::vector<double>& x, std::size_t from)
    {
        return std::vector<double>(x.begin() + std::ptrdiff_t(std::min(from, x.size())), x.end());
    }

    // Opens a file of the folder through the lists, as a double click does.
    void OpenThroughLists(const char* file, int maskItem)
    {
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
    std::filesystem::path folder_;
    TMPLwin* window_ = nullptr;
    QProcess recorder_;
    QByteArray recorded_;
};

// A second of 1000 Hz at 44100 Hz comes out of the 48000 Hz sink whole, at
// 1000 Hz, at -9.03 dBFS left and -15.05 dBFS right, with nothing else in it.
//
// The back-end plays on a thread of its own and keeps its output to the
// system clock: a machine that holds the process back makes it skip what
// came late (the start, a stretch inside) or leave a dropout. So the file is
// played again when a play did not come out whole, up to kPlays times; one
// whole play passes. A fault of the program's (the file played elsewhere or
// not at all, its start lost to the wait before play, a wrong rate or level,
// another sound in it) spoils every play and fails.
TEST_F(MediaPlayerSound, PlaysAToneFileOnTheDefaultOutputAtItsFrequencyAndLevel)
{
    WriteToneWave(folder_ / "tone.wav", 44100, 1.0);
    ASSERT_NO_FATAL_FAILURE(StartRecording());
    if (IsSkipped())
        return;
    OpenThroughLists("tone.wav", 2);  // "*.wav"
    EXPECT_EQ(window_->Panel1->Caption(), kIdleCaption);
    TMediaPlayer* player = window_->Player;
    ASSERT_TRUE(WaitFor([&] { return player->DurationMs() > 0; }, kGuardMs));
    const struct {
        int channel;
        double peak;
    } channels[] = {{0, kLeftPeak}, {1, kRightPeak}};
    const auto whole = [](const ToneMeasure& m, double peak) {
        // Whole but for the end: when the file is over, the back-end drops
        // what the sound server still holds (its buffer, a few tens of ms).
        return m.found && m.seconds > 0.95 && m.seconds < 1.001 && m.longestGapMs < 1.0 &&
               std::fabs(m.hz - kToneHz) <= 0.2 && std::fabs(20 * std::log10(m.rms / (peak / std::sqrt(2.0)))) <= 0.1 &&
               m.residual < 0.01;
    };
    constexpr int kPlays = 5;
    for (int play = 1;; ++play) {
        // A person presses play a while after opening (or after the last
        // play ended): the file must not lose its start to that wait (it
        // did, by the time waited). The wait is half a second of the monitor.
        const std::size_t from = std::size_t(recorded_.size()) / 4;
        ASSERT_TRUE(WaitFor([&] { return std::size_t(recorded_.size()) / 4 >= from + kMonitorRate / 2; }, kGuardMs));
        window_->PlayButton->Click();
        // The file's end is the player's own event; the monitor then gives a
        // quarter second more, which holds the tone's last samples.
        ASSERT_TRUE(WaitFor([&] { return !player->Playing(); }, kGuardMs)) << "the file never ended";
        const std::size_t ended = std::size_t(recorded_.size()) / 4;
        ASSERT_TRUE(WaitFor([&] { return std::size_t(recorded_.size()) / 4 >= ended + kMonitorRate / 4; }, kGuardMs));
        EXPECT_TRUE(player->ErrorText().empty()) << player->ErrorText();
        EXPECT_EQ(window_->Panel1->Caption(), kIdleCaption);
        ToneMeasure heard[2];
        bool allWhole = true;
        for (const auto& c : channels) {
            heard[c.channel] = Measure(Since(Channel(c.channel), from), c.peak);
            allWhole = allWhole && whole(heard[c.channel], c.peak);
        }
        if (!allWhole && play < kPlays) {
            const ToneMeasure& m = heard[0];
            std::printf("play %d not whole: %.3f s heard, longest gap %.1f ms, %.2f Hz, residual %.4f\n", play,
                        m.found ? m.seconds : 0.0, m.longestGapMs, m.hz, m.residual);
            continue;
        }
        SCOPED_TRACE("play " + std::to_string(play));
        for (const auto& c : channels) {
            SCOPED_TRACE(c.channel == 0 ? "left" : "right");
            const ToneMeasure& m = heard[c.channel];
            ASSERT_TRUE(m.found) << "nothing heard; recorded " << recorded_.size() / 4 << " frames";
            EXPECT_GT(m.seconds, 0.95);
            EXPECT_LT(m.seconds, 1.001);
            EXPECT_LT(m.longestGapMs, 1.0);  // no dropout inside the tone
            EXPECT_NEAR(m.hz, kToneHz, 0.2);
            const double expectedRms = c.peak / std::sqrt(2.0);
            EXPECT_NEAR(20 * std::log10(m.rms / expectedRms), 0.0, 0.1) << "rms " << m.rms;
            EXPECT_LT(m.residual, 0.01);  // -40 dB: no distortion, no other sound
        }
        break;
    }
}

// Eject silences the output at once and leaves nothing to play; opened
// again, the file plays, pause holds the place, and step and back move it
// one second either way while paused.
TEST_F(MediaPlayerSound, EjectPauseStepAndBackActOnWhatIsHeard)
{
    // Five seconds: what eject and pause prove is read on the recording's
    // own clock, and a loaded machine's late clicks stay well inside it.
    constexpr double fileSeconds = 5.0;
    WriteToneWave(folder_ / "short.wav", 48000, fileSeconds);
    ASSERT_NO_FATAL_FAILURE(StartRecording());
    if (IsSkipped())
        return;
    auto heardSince = [this](std::size_t from) { return Measure(Since(Channel(0), from), kLeftPeak); };
    OpenThroughLists("short.wav", 2);
    TMediaPlayer* player = window_->Player;
    // What the player says of itself, for a wait that runs out.
    const auto state = [&] {
        return "playing " + std::to_string(player->Playing()) + ", at " + std::to_string(player->PositionMs()) +
               " of " + std::to_string(player->DurationMs()) + " ms, error '" + player->ErrorText() + "', panel '" +
               window_->Panel1->Caption() + "'; back-end: " + player->BackendTrail();
    };
    const std::size_t start = std::size_t(recorded_.size()) / 4;
    // What the recording holds, for a wait on it that runs out: a recorder
    // that stopped delivering looks like a tone that never ends.
    const auto recording = [&] {
        const ToneMeasure m = heardSince(start);
        return std::to_string(std::size_t(recorded_.size()) / 4 - start) + " frames recorded since play, tone " +
               std::to_string(m.seconds) + " s, " + std::to_string(m.silentAfter) + " silent after it, recorder " +
               (recorder_.state() == QProcess::Running ? std::string("running")
                                                       : "ended (" + std::to_string(recorder_.exitCode()) + ")") +
               "; player: " + state();
    };
    window_->PlayButton->Click();
    ASSERT_TRUE(WaitFor([&] { return player->Playing() && player->PositionMs() >= 300; }, kGuardMs)) << state();
    ASSERT_TRUE(WaitFor([&] { return heardSince(start).found; }, kGuardMs)) << "nothing heard after play";
    window_->EjectButton->Click();
    EXPECT_FALSE(player->IsOpen());
    EXPECT_FALSE(player->Playing());
    EXPECT_EQ(window_->Panel1->Caption(), kIdleCaption);
    // A quarter second of silence follows, and the tone heard (on the
    // recording's clock) ended long before the file's end.
    ASSERT_TRUE(WaitFor([&] { return heardSince(start).silentAfter >= std::size_t(kMonitorRate / 4); }, kGuardMs))
        << "still playing after eject: " << recording();
    EXPECT_LT(heardSince(start).seconds, fileSeconds - 1) << "the tone played on after eject";
    window_->PlayButton->Click();
    EXPECT_FALSE(player->Playing());

    OpenThroughLists("short.wav", 2);
    window_->PlayButton->Click();
    ASSERT_TRUE(WaitFor([&] { return player->Playing() && player->PositionMs() >= 200; }, kGuardMs)) << state();
    window_->PauseButton->Click();
    ASSERT_TRUE(WaitFor([&] { return !player->Playing(); }, kGuardMs)) << state();
    const std::int64_t held = player->PositionMs();
    // Room for the step of a second after it, however late the click came.
    ASSERT_LT(held, std::int64_t(1000 * (fileSeconds - 1.5)));
    const struct {
        const char* button;
        std::int64_t to;
    } moves[] = {{"step", held + 1000}, {"back", held}, {"back", 0}, {"step", 1000}};
    for (const auto& move : moves) {
        (std::string(move.button) == "step" ? window_->StepButton : window_->BackButton)->Click();
        EXPECT_TRUE(WaitFor([&] { return std::llabs(player->PositionMs() - move.to) <= 50; }, kGuardMs))
            << move.button << ": at " << player->PositionMs() << " ms, wanted " << move.to;
        EXPECT_FALSE(player->Playing()) << move.button;
    }
}

// A file with a player's extension that holds no sound: the decoder's own
// error text is what the display panel shows, and nothing plays.
TEST_F(MediaPlayerSound, AFileTheDecoderRefusesShowsItsErrorInThePanel)
{
    {
        std::ofstream(folder_ / "broken.wav", std::ios::binary) << std::string(4096, 'x');
    }
    OpenThroughLists("broken.wav", 2);
    window_->PlayButton->Click();
    ASSERT_TRUE(WaitFor([this] { return !window_->Player->ErrorText().empty(); }, kGuardMs))
        << "no error from the decoder; panel: " << window_->Panel1->Caption();
    EXPECT_EQ(window_->Panel1->Caption(), window_->Player->ErrorText());
    EXPECT_NE(window_->Panel1->Caption(), kIdleCaption);
    EXPECT_FALSE(window_->Player->Playing());
    // Eject clears the text.
    window_->EjectButton->Click();
    EXPECT_EQ(window_->Panel1->Caption(), kIdleCaption);
}

}  // namespace
