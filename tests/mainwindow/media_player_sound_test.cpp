// The media player window heard for real: a tone file played through the
// window's buttons comes out of the default output device (the test sound
// server's null sink; no device is chosen in settings here) at its frequency
// and level, recorded from that sink's monitor, whether the file holds
// integers or floating-point samples; the buttons that move, pause and eject
// act on what is heard; and a file the reader refuses shows the reason in
// the display panel.
// Each test runs its own sound server, so nothing else plays into the monitor.
#include "support/MediaPlayerSound.h"
// (and platform/SoundServer.h, through it)

#include <sndfile.h>

namespace {

using namespace media_sound;

class MediaPlayerSound : public MediaPlayerSoundFixture {};

// A second of 1000 Hz at 44100 Hz comes out of the 48000 Hz sink whole, at
// 1000 Hz, at -9.03 dBFS left and -15.05 dBFS right, with nothing else in it.
//
// A machine that holds the player's thread or the sound server back longer
// than the server's buffer leaves a dropout in what is heard. So the file is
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
        // Whole to its last period: the file's end is told once the device
        // has played every frame.
        return m.found && m.seconds > 0.999 && m.seconds < 1.001 && m.longestGapMs < 1.0 &&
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
            EXPECT_GT(m.seconds, 0.999);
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

// A 440 Hz tone of a known peak, written by the sound-file library in each
// format: floating-point (float and double) and integer, stereo and mono.
// Each comes out of the default output at 440 Hz and at its own level
// (-9.03 dBFS left, -15.05 dBFS right; a mono file at -9.03 dBFS on both),
// a second long. A floating-point file read as integers came out silent.
TEST_F(MediaPlayerSound, PlaysFloatingPointAndIntegerFilesAtTheirLevel)
{
    constexpr double kHz = 440.0;
    constexpr int kRate = 48000;  // the sink's: nothing resamples the tone
    const struct {
        const char* name;
        int format;
        int channels;
    } files[] = {
        {"float-stereo.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2},
        {"float-mono.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1},
        {"double-mono.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 1},
        {"int24-stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2},
        {"int32-mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 1},
    };
    for (const auto& f : files) {
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = f.channels;
        info.format = f.format;
        SNDFILE* out = sf_open((folder_ / f.name).string().c_str(), SFM_WRITE, &info);
        ASSERT_NE(out, nullptr) << f.name << ": " << sf_strerror(nullptr);
        std::vector<double> samples;
        for (int n = 0; n < kRate; ++n) {
            const double s = std::sin(2 * std::numbers::pi * kHz * n / kRate);
            samples.push_back(kLeftPeak * s);
            if (f.channels == 2)
                samples.push_back(kRightPeak * s);
        }
        ASSERT_EQ(sf_writef_double(out, samples.data(), kRate), kRate);
        sf_close(out);
    }
    ASSERT_NO_FATAL_FAILURE(StartRecording());
    if (IsSkipped())
        return;
    TMediaPlayer* player = window_->Player;
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        ASSERT_NO_FATAL_FAILURE(OpenThroughLists(f.name, 2));  // "*.wav"
        ASSERT_TRUE(WaitFor([&] { return player->DurationMs() > 0; }, kGuardMs));
        const double peaks[2] = {kLeftPeak, f.channels == 2 ? kRightPeak : kLeftPeak};
        const auto whole = [&](const ToneMeasure& m, double peak) {
            return m.found && m.seconds > 0.999 && m.seconds < 1.001 && m.longestGapMs < 1.0 &&
                   std::fabs(m.hz - kHz) <= 0.2 && std::fabs(20 * std::log10(m.rms / (peak / std::sqrt(2.0)))) <= 0.1 &&
                   m.residual < 0.01;
        };
        // Played again after a dropout of a loaded machine, as above.
        constexpr int kPlays = 5;
        for (int play = 1;; ++play) {
            const std::size_t from = RecordedFrames();
            ASSERT_TRUE(WaitFor([&] { return RecordedFrames() >= from + kMonitorRate / 4; }, kGuardMs));
            window_->PlayButton->Click();
            ASSERT_TRUE(WaitFor([&] { return !player->Playing(); }, kGuardMs)) << "the file never ended";
            const std::size_t ended = RecordedFrames();
            ASSERT_TRUE(WaitFor([&] { return RecordedFrames() >= ended + kMonitorRate / 4; }, kGuardMs));
            ASSERT_TRUE(player->ErrorText().empty()) << player->ErrorText();
            ToneMeasure heard[2];
            bool allWhole = true;
            for (int ch = 0; ch < 2; ++ch) {
                heard[ch] = Measure(Channel(ch, from), peaks[ch]);
                allWhole = allWhole && whole(heard[ch], peaks[ch]);
            }
            if (!allWhole && play < kPlays && heard[0].found) {
                std::printf("%s, play %d not whole: %.3f s heard, longest gap %.1f ms, %.2f Hz, residual %.4f\n",
                            f.name, play, heard[0].seconds, heard[0].longestGapMs, heard[0].hz, heard[0].residual);
                continue;
            }
            SCOPED_TRACE("play " + std::to_string(play));
            for (int ch = 0; ch < 2; ++ch) {
                SCOPED_TRACE(ch == 0 ? "left" : "right");
                const ToneMeasure& m = heard[ch];
                ASSERT_TRUE(m.found) << "nothing heard (silence); recorded " << RecordedFrames() << " frames";
                EXPECT_GT(m.seconds, 0.999);
                EXPECT_LT(m.seconds, 1.001);
                EXPECT_LT(m.longestGapMs, 1.0);
                EXPECT_NEAR(m.hz, kHz, 0.2);
                EXPECT_NEAR(20 * std::log10(m.rms / (peaks[ch] / std::sqrt(2.0))), 0.0, 0.1) << "rms " << m.rms;
                EXPECT_LT(m.residual, 0.01);
            }
            break;
        }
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
               window_->Panel1->Caption() + "'; player: " + player->BackendTrail();
    };
    const std::size_t start = std::size_t(recorded_.size()) / 4;
    // What the recording holds, for a wait on it that runs out: a recorder
    // that stopped delivering looks like a tone that never ends.
    const auto recording = [&] {
        const ToneMeasure m = heardSince(start);
        return std::to_string(std::size_t(recorded_.size()) / 4 - start) + " frames recorded since play, tone " +
               std::to_string(m.seconds) + " s, " + std::to_string(m.silentAfter) + " silent after it, " +
               RecorderState() + "; player: " + state();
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

// A file with a player's extension that holds no sound: the reader's reason
// is what the display panel shows, and nothing plays.
TEST_F(MediaPlayerSound, AFileTheReaderRefusesShowsWhyInThePanel)
{
    {
        std::ofstream(folder_ / "broken.wav", std::ios::binary) << std::string(4096, 'x');
    }
    OpenThroughLists("broken.wav", 2);
    window_->PlayButton->Click();
    ASSERT_TRUE(WaitFor([this] { return !window_->Player->ErrorText().empty(); }, kGuardMs))
        << "no error from the reader; panel: " << window_->Panel1->Caption();
    // The display shows the reason whole, wrapped to its width: only line
    // breaks were added.
    String shown = window_->Panel1->Caption();
    shown.erase(std::remove(shown.begin(), shown.end(), '\n'), shown.end());
    EXPECT_EQ(shown, window_->Player->ErrorText());
    EXPECT_EQ(window_->Panel1->Hint(), window_->Player->ErrorText());
    EXPECT_NE(window_->Panel1->Caption(), kIdleCaption);
    EXPECT_FALSE(window_->Player->Playing());
    // Eject clears the text.
    window_->EjectButton->Click();
    EXPECT_EQ(window_->Panel1->Caption(), kIdleCaption);
}

// A step or back pressed while the file plays, at once or a while after a
// play from the start or a resume from a pause, moves it and leaves the tone
// heard.
TEST_F(MediaPlayerSound, AStepOrBackWhilePlayingKeepsTheToneHeard)
{
    WriteToneWave(folder_ / "long.wav", 8000, 300.0, 1);
    ASSERT_NO_FATAL_FAILURE(StartRecording());
    if (IsSkipped())
        return;
    OpenThroughLists("long.wav", 2);
    TMediaPlayer* player = window_->Player;
    ASSERT_TRUE(WaitFor([&] { return player->DurationMs() > 0; }, kGuardMs));
    // How long after the play the move comes, which, and what ends the
    // round: a stop (the next play starts from the beginning) or a pause
    // (the next one resumes).
    const struct {
        int afterMs;
        bool step;
        bool pause;
    } rounds[] = {{0, false, true},  {0, true, false},  {5, false, true},  {10, true, true},  {10, false, false},
                  {20, true, true},  {50, false, true}, {50, true, false}, {100, true, true}, {200, false, true},
                  {200, true, false}, {0, true, true},  {20, false, true}, {100, false, false}};
    for (const auto& r : rounds) {
        SCOPED_TRACE(std::string(r.step ? "step" : "back") + " " + std::to_string(r.afterMs) + " ms after play");
        window_->PlayButton->Click();
        WaitFor([] { return false; }, r.afterMs);
        (r.step ? window_->StepButton : window_->BackButton)->Click();
        EXPECT_TRUE(player->Playing());
        // Heard a fifth of a second on, past what the move cut short.
        const std::size_t later = RecordedFrames() + kMonitorRate / 5;
        ASSERT_TRUE(WaitFor([&] { return Measure(Channel(0, later), kLeftPeak).found; }, kGuardMs))
            << "nothing heard after the move; at " << player->PositionMs() << " ms; " << player->BackendTrail() << "; "
            << RecorderState();
        if (r.step) {
            EXPECT_GE(player->PositionMs(), 1000);
        }
        (r.pause ? window_->PauseButton : window_->StopButton)->Click();
        EXPECT_FALSE(player->Playing());
        const std::size_t from = RecordedFrames();
        ASSERT_TRUE(WaitFor(
            [&] {
                const std::vector<double> x = Channel(0, from);
                const ToneMeasure m = Measure(x, kLeftPeak);
                return (m.found ? m.silentAfter : x.size()) >= std::size_t(kMonitorRate / 10);
            },
            kGuardMs))
            // A recorder that stopped delivering looks like a tone that
            // never ends: what it delivered tells the two apart.
            << "the tone goes on after " << (r.pause ? "pause" : "stop") << ": " << RecordedFrames() - from
            << " frames recorded since, " << Measure(Channel(0, from), kLeftPeak).seconds << " s of tone in them; "
            << RecorderState() << "; player: " << player->BackendTrail();
    }
}

}  // namespace
