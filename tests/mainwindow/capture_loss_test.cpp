// What the capture does when the input loses frames or the device goes away:
// the loss shows on the OverLoad panel, the block after the gap starts the
// averaging again, a lost device is reported at once, and a device that is
// slow to start is given a second before the watchdog counts.
#include "CaptureFixture.h"

#include "audio/WaveQueues.h"
#include "engine/Fft.h"
#include "engine/Recorder.h"

namespace {

using CaptureLoss = CaptureFixture;

TEST_F(CaptureLoss, FramesThatFindNoBufferShowOnTheOverLoadPanelAndRestartTheAveraging)
{
    Setting->ComboBox3->SetText("1024");
    Setting->ComboBox8->SetText("4");
    Press();
    ASSERT_TRUE(Form1->Capturing);
    const std::uint64_t points = static_cast<std::uint64_t>(Form1->BufferPoints);
    ASSERT_EQ(points, 1024u);

    // Eight blocks fill the ring of four averages.
    for (int i = 0; i < 8; ++i) {
        Loopback().AdvanceFrames(points);
        ASSERT_TRUE(ServeUntil([&] { return Blocks() >= std::uint64_t(i + 1); })) << i;
    }
    ASSERT_TRUE(Form1->EngineA->RingFull);
    EXPECT_EQ(Form1->CaptureLostFrames, 0u);
    // The thread has given every buffer back to the device.
    const auto allQueued = [] {
        for (const WAVEHDR& h : Form1->InputRecorder->Headers)
            if (!(audio::LoadHeaderFlags(&h) & WHDR_INQUEUE))
                return false;
        return true;
    };
    const auto queuedBy = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!allQueued() && std::chrono::steady_clock::now() < queuedBy)
        gui::ServeUntil(allQueued, std::chrono::steady_clock::now() + std::chrono::milliseconds(10));
    ASSERT_TRUE(allQueued());

    // The thread is held in the pass of the first of ten new blocks (the GUI
    // thread does not serve it), so the next three buffers' worth of frames
    // finds no buffer queued.
    Loopback().AdvanceFrames(points * 10);
    Loopback().AdvanceFrames(points * 3);
    ASSERT_TRUE(ServeUntil([] { return Form1->CaptureLostFrames > 0; }));
    EXPECT_EQ(Form1->CaptureLostFrames, points * 3);
    EXPECT_EQ(Form1->OverLoad->Color(), clRed);
    EXPECT_EQ(Form1->OverLoad->Hint(), "Frames lost: 3072");
    EXPECT_EQ(Form1->CaptureThread->GapsSeen(), 0u);

    // The first block after the gap is not averaged with those before it.
    ASSERT_TRUE(ServeUntil([] { return Blocks() >= 18; }));
    Loopback().AdvanceFrames(points);
    ASSERT_TRUE(ServeUntil([] { return Blocks() >= 19; }));
    EXPECT_EQ(Form1->CaptureThread->GapsSeen(), 1u);
    EXPECT_FALSE(Form1->EngineA->RingFull);
    EXPECT_EQ(Form1->EngineA->RingIndex, 1);
    // The loss stays on the panel while the capture runs.
    EXPECT_EQ(Form1->OverLoad->Hint(), "Frames lost: 3072");
    EXPECT_EQ(Form1->OverLoad->Color(), clRed);
    Press();
    EXPECT_FALSE(Form1->Capturing);
}

TEST_F(CaptureLoss, ADeviceThatGoesAwayIsReportedAtOnceNotAfterTheWatchdogsCount)
{
    Setting->ComboBox3->SetText("1024");
    ScriptedDialogs().QueueButton(IDOK);
    Press();
    ASSERT_TRUE(Form1->Capturing);
    Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints) * 2);
    ASSERT_TRUE(ServeUntil([] { return Blocks() >= 2; }));
    Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints) / 2);  // half a buffer, then the device is gone
    Loopback().Disconnect();
    ASSERT_TRUE(ServeUntil([] { return Form1->CaptureThread->Finished(); }, 30));
    EXPECT_TRUE(Form1->CaptureThread->StoppedByDeviceLoss());
    // The half-filled buffer handed back by the loss is not a block.
    EXPECT_EQ(Blocks(), 2u);
    EXPECT_GT(Form1->BlockCounter(), GetData::WatchdogLimit);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], HardwareFaultText);
    Press();
    EXPECT_FALSE(Form1->Capturing);
    EXPECT_EQ(Boxes().size(), 1u);  // the close says nothing more
}

TEST_F(CaptureLoss, TheWatchdogGivesASlowDeviceItsFirstSecond)
{
    Setting->ComboBox3->SetText("1024");  // time-outs of about 46 ms
    Loopback().SetStalled(true);
    // The tolerance runs on the real clock from the thread's start, which
    // comes after this: a count read before a second has passed since here
    // lies inside it, however slowly the machine ran meanwhile.
    const auto start = std::chrono::steady_clock::now();
    Press();
    ASSERT_TRUE(Form1->Capturing);
    // A few of the thread's timed-out waits (about 46 ms each).
    ServeUntil([&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(400); }, 2);
    const std::int32_t counter = Form1->BlockCounter();
    if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(GetData::StartToleranceMs)) {
        EXPECT_EQ(counter, 0);
    }
    // The panel says that the capture waits for its device.
    ASSERT_TRUE(ServeUntil([] { return Form1->OverLoad->Hint() == "Waiting for the sound device"; }));
    EXPECT_EQ(Form1->OverLoad->Color(), clYellow);
    Loopback().SetStalled(false);
    Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints));
    ASSERT_TRUE(ServeUntil([] { return Blocks() >= 1; }));
    ASSERT_TRUE(ServeUntil([] { return Form1->OverLoad->Hint().empty(); }));
    EXPECT_NE(Form1->OverLoad->Color(), clYellow);
    EXPECT_TRUE(Boxes().empty());
    Press();
}

}  // namespace
