// A play asked for before the system's sound devices are listed (a loaded
// machine takes seconds to list them) waits for the list, answering the
// other commands meanwhile, and then plays on the default device the list
// names. It never goes to the built-in loopback in the meantime, where the
// user would hear nothing while the file seemed to play. The listing is held
// back by a test hook and let go by the test; it happens once per process,
// so this program holds one test.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "audio/PortAudioBackend.h"
#include "audio/VirtualLoopback.h"
#include "support/EventWait.h"
#include "vcl/MediaPlayer.h"
#include "win/MMSystem.h"

namespace {

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

TEST(MediaPlayerBeforeTheDeviceList, PlayWaitsForTheListThenTakesTheDefaultDevice)
{
    audio::PortAudioBackend& backend = audio::PortAudioBackend::Instance();
    backend.HoldListingForTest();
    if (waveListDevices(0, nullptr)) {
        backend.ReleaseListingForTest();
        GTEST_SKIP() << "the devices were listed before in this process; run the test alone";
    }
    char folder[] = "/tmp/korvelle-media-list-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::filesystem::path file = std::filesystem::path(folder) / "tone.wav";
    {
        // Ten seconds of a 1 kHz tone, mono at 8000 Hz.
        SF_INFO info{};
        info.samplerate = 8000;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* out = sf_open(file.string().c_str(), SFM_WRITE, &info);
        ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
        std::vector<double> tone(80000);
        for (std::size_t n = 0; n < tone.size(); ++n)
            tone[n] = 0.5 * std::sin(2 * std::numbers::pi * 1000.0 * double(n) / 8000.0);
        EXPECT_EQ(sf_writef_double(out, tone.data(), sf_count_t(tone.size())), sf_count_t(tone.size()));
        sf_close(out);
    }
    audio::VirtualLoopback& loopback = audio::VirtualLoopback::Instance();
    {
        TMediaPlayer player(nullptr);
        const auto trail = [&player] { return player.BackendTrail(); };
        // Played on the default device before the list is there: the play
        // waits, and no device is opened (a bounded wait for the list gave
        // the loopback for the default device once it ran out).
        // The trail notes each opening and starts anew with each play: once
        // the opening is noted, a trail without it is this play's (the play
        // before it also waited for the list, and its trail stays until
        // this one starts).
        const auto playBeforeTheList = [&] {
            player.SetFileName(file.string());
            ASSERT_TRUE(player.Open()) << player.ErrorText();
            ASSERT_TRUE(WaitFor([&] { return Has(trail(), "opened:"); })) << trail();
            player.Play();
            ASSERT_TRUE(WaitFor([&] {
                const std::string now = trail();
                return !Has(now, "opened:") &&
                       (Has(now, "waiting for the device list") || Has(now, "device -1"));
            })) << trail();
            EXPECT_FALSE(Has(trail(), "device -1")) << trail();
            EXPECT_TRUE(Has(trail(), "waiting for the device list")) << trail();
            EXPECT_EQ(loopback.OpenStreamCount(), 0u);
            EXPECT_TRUE(player.Playing());
            EXPECT_TRUE(player.Busy());
        };
        ASSERT_NO_FATAL_FAILURE(playBeforeTheList());
        // An eject meanwhile is carried out at once.
        player.Close();
        ASSERT_TRUE(WaitFor([&] { return !player.Busy(); })) << trail();
        EXPECT_EQ(loopback.OpenStreamCount(), 0u);
        ASSERT_NO_FATAL_FAILURE(playBeforeTheList());

        backend.ReleaseListingForTest();
        ASSERT_TRUE(WaitFor([&] { return Has(trail(), "device -1 opened") || !player.ErrorText().empty(); }))
            << trail();
        EXPECT_EQ(player.ErrorText(), "");
        EXPECT_TRUE(player.Playing());
        // The list's default device, or the loopback where the list has none.
        const bool listHasDefault = backend.DefaultDevice(audio::Direction::Output) >= 0;
        EXPECT_EQ(loopback.OpenStreamCount(), listHasDefault ? 0u : 1u) << trail();
        player.Close();
        ASSERT_TRUE(WaitFor([&] { return !player.Busy(); })) << trail();
    }
    EXPECT_EQ(loopback.OpenStreamCount(), 0u);
    std::filesystem::remove_all(folder);
}

}  // namespace
