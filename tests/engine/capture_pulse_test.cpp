// The capture thread on a real sound server: a server killed while it
// captures gives the device message within three seconds and leaves the
// processor idle, with nothing of PortAudio's on stderr; a stopped one never holds "Off" beyond the close bound.
#include "platform/SoundServer.h"
#include "platform/StderrCapture.h"

#include <time.h>

#include <atomic>

#include "engine/Get.h"
#include "engine/Recorder.h"
#include "engine/RecorderStereo.h"
#include "audio/QuietSoundLibraries.h"
#include "support/ScriptedDialogs.h"
#include "win/GuiThread.h"

namespace {

using namespace std::chrono;
using soundserver::MsSince;
using soundserver::Serve;

double ProcessCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

class CapturePulse : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = soundserver::StartWithPulseInput(server_, &device_); !why.empty())
            GTEST_SKIP() << why;
        settings_.BufferTimeMs.store(4096 * 1000 / 48000);
        links_.Settings = &settings_;
        links_.Watchdog = &watchdog_;
        links_.HardwareFault = [this] {
            faults_.fetch_add(1);
            faultAt_ = steady_clock::now();
        };
    }

    // Starts capturing 48 kHz stereo from "pulse" and waits for three blocks.
    void StartCapture() {
        recorder_ = std::make_unique<RecorderS16>(4096, 48000, 2, 16, device_ + 1);
        thread_ = std::make_unique<GetData>(true, links_);
        ASSERT_TRUE(thread_->Attach(recorder_.get()));
        thread_->Resume();
        ASSERT_TRUE(Serve([this] { return thread_->BlocksHandled() >= 3; }, 15000)) << "no blocks from the server";
    }

    void TearDown() override {
        server_.Signal(SIGCONT);
        thread_.reset();
        recorder_.reset();
    }

    soundserver::PrivateServer server_;
    int device_ = -1;
    CaptureSettingsSnapshot settings_;
    std::atomic<std::int32_t> watchdog_{0};
    CaptureLinks links_;
    std::atomic<int> faults_{0};
    steady_clock::time_point faultAt_{};
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<GetData> thread_;
};

TEST_F(CapturePulse, AServerKilledDuringCaptureGivesTheDeviceMessageWithinThreeSecondsAndTheProcessorIdles) {
    StartCapture();
    const std::uint64_t heldBefore = audio::HeldBackSoundLibraryLines();
    StderrCapture capture;
    const auto killed = steady_clock::now();
    server_.Signal(SIGKILL);
    ASSERT_TRUE(Serve([this] { return faults_.load() > 0; }, 30000)) << "no device message";
    const long long ms = duration_cast<milliseconds>(faultAt_ - killed).count();
    EXPECT_LE(ms, 3000 + soundserver::kLoadRoomMs) << "the message came after " << ms << " ms";
    EXPECT_EQ(faults_.load(), 1);
    EXPECT_TRUE(Serve([this] { return thread_->Finished(); }, 30000));

    // Nothing keeps running on the lost stream.
    const double cpu0 = ProcessCpuSeconds();
    const auto t0 = steady_clock::now();
    Serve([] { return false; }, 500);
    const double share = (ProcessCpuSeconds() - cpu0) / (MsSince(t0) / 1000.0);
    EXPECT_LT(share, 0.2) << "the process used " << share * 100 << "% of a core after the loss";

    // "Off": the thread goes, then the recorder closes its device promptly.
    const auto off = steady_clock::now();
    thread_.reset();
    recorder_->Stop();
    EXPECT_LE(MsSince(off), 1500 + soundserver::kLoadRoomMs);
    EXPECT_EQ(faults_.load(), 1);

    // PortAudio's ALSA host reports each failed poll of the lost device as a
    // check line; they are counted, not printed.
    const std::string printed = capture.Finish();
    EXPECT_EQ(printed.find("Expression '"), std::string::npos) << printed;
    const std::uint64_t held = audio::HeldBackSoundLibraryLines() - heldBefore;
    std::printf("%llu check lines of PortAudio held back\n", static_cast<unsigned long long>(held));
    std::printf("device message %lld ms after the kill; %.1f%% of a core afterwards\n", ms, share * 100);
}

TEST_F(CapturePulse, AStoppedServerNeverHoldsOffBeyondTheCloseBound) {
    StartCapture();
    server_.Signal(SIGSTOP);
    std::this_thread::sleep_for(milliseconds(100));
    const auto off = steady_clock::now();
    thread_.reset();
    recorder_->Stop();
    const long long ms = MsSince(off);
    EXPECT_LE(ms, 1500 + soundserver::kLoadRoomMs) << "\"Off\" took " << ms << " ms";
    EXPECT_EQ(recorder_->Device.Result, WaveInDevice::NotOpen);
    // The user hears of the device once, from the close or from the thread.
    const int boxes = static_cast<int>(ScriptedDialogs().Records().size()) + faults_.load();
    EXPECT_EQ(boxes, 1);
    ScriptedDialogs().Clear();
}

}  // namespace
