// The lost-frames readout counts frames: an overflow the device reports
// without its size counts as the period it came with, never as one. The
// device layer is made to drop one whole period of a capture from the test
// sound server, as a device does that overflows.
#include "platform/SoundServer.h"

#include <atomic>

#include "audio/PortAudioBackend.h"
#include "engine/Get.h"
#include "engine/Recorder.h"
#include "engine/RecorderStereo.h"
#include "support/ScriptedDialogs.h"

namespace {

using soundserver::Serve;

TEST(CaptureOverflow, TheLostFramesReadoutEqualsTheFramesOfAReportedOverflow) {
    if (const std::string why = soundserver::SharedServerMissing(); !why.empty()) GTEST_SKIP() << why;
    const int device = soundserver::FindInput("pulse");
    if (device < 0) GTEST_SKIP() << "PortAudio lists no \"pulse\" input (libasound2-plugins missing?)";
    auto& backend = audio::PortAudioBackend::Instance();

    CaptureSettingsSnapshot settings;
    settings.BufferTimeMs.store(4096 * 1000 / 48000);
    std::atomic<std::int32_t> watchdog{0};
    std::uint64_t shownLost = 0;
    CaptureLinks links;
    links.Settings = &settings;
    links.Watchdog = &watchdog;
    links.ShowTiming = [&](std::int64_t, std::int64_t, std::uint64_t lost) { shownLost = lost; };
    auto recorder = std::make_unique<RecorderS16>(4096, 48000, 2, 16, device + 1);
    auto thread = std::make_unique<GetData>(true, links);
    ASSERT_TRUE(thread->Attach(recorder.get()));
    thread->Resume();
    ASSERT_TRUE(Serve([&] { return thread->BlocksHandled() >= 2; }, 15000)) << "no blocks from the server";

    // A loaded machine can lose frames of its own while a trial runs; such a
    // trial shows more than it dropped and is tried again. Fewer is never
    // right, and more in every trial is a count of its own.
    constexpr int kTrials = 4;
    bool exact = false;
    for (int trial = 1; trial <= kTrials && !exact; ++trial) {
        const std::uint64_t shownBefore = shownLost;
        const std::size_t before = backend.ForcedOverflowFramesForTest();
        backend.ForceOverflowForTest(1);
        ASSERT_TRUE(Serve([&] { return backend.ForcedOverflowFramesForTest() > before; }, 15000));
        const std::size_t dropped = backend.ForcedOverflowFramesForTest() - before;
        ASSERT_TRUE(Serve([&] { return shownLost > shownBefore; }, 15000)) << "the overflow was not shown";
        // Blocks after it add nothing.
        const std::uint64_t blocks = thread->BlocksHandled();
        ASSERT_TRUE(Serve([&] { return thread->BlocksHandled() >= blocks + 2; }, 15000));
        const std::uint64_t shown = shownLost - shownBefore;
        ASSERT_GE(shown, dropped) << "trial " << trial << ": fewer frames shown than the overflow dropped";
        std::printf("trial %d: one overflowed period of %zu frames: readout grew by %llu\n", trial, dropped,
                    static_cast<unsigned long long>(shown));
        exact = shown == dropped && thread->LostFrames() - shownBefore == dropped;
    }
    EXPECT_TRUE(exact) << "every trial showed more lost frames than its overflow dropped";

    thread.reset();
    recorder->Stop();
    ScriptedDialogs().Clear();
}

}  // namespace
