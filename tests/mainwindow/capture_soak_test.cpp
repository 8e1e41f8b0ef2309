// Many blocks through repeated start and stop cycles: the loopback device on
// its manual clock, then the simulated source. Leaks and deadlocks show up
// here (the sanitizer build runs it too, with fewer blocks).
#include "CaptureFixture.h"

#include "engine/Recorder.h"
#include "support/Repeats.h"

namespace {

constexpr std::uint64_t TotalBlocks = UnderSanitizers ? 2000 : 10000;
constexpr int Cycles = 10;

using CaptureSoak = CaptureFixture;

TEST_F(CaptureSoak, TenThousandBlocksThroughStartStopCycles)
{
    ASSERT_EQ(Form1->BufferPoints, 4096);
    std::uint64_t total = 0;
    for (int cycle = 0; cycle < Cycles; ++cycle) {
        const bool simulated = cycle % 2 == 1;
        Setting->MonteCarlo->SetChecked(simulated);
        Press();
        ASSERT_TRUE(Form1->Capturing) << cycle;
        const std::uint64_t target = TotalBlocks / Cycles;
        if (simulated) {
            Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints) * Recorder::HeaderCount);
            ASSERT_TRUE(ServeUntil([&] { return Blocks() >= target; }, 240)) << cycle;
        } else {
            // The device delivers one buffer per clock step; the thread
            // serves them while the pass runs here.
            while (Blocks() < target) {
                const std::uint64_t before = Blocks();
                Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints));
                ASSERT_TRUE(ServeUntil([&] { return Blocks() > before; }, 60)) << cycle;
            }
        }
        total += Blocks();
        Press();
        ASSERT_FALSE(Form1->Capturing) << cycle;
        ASSERT_EQ(Form1->CaptureThread, nullptr);
    }
    EXPECT_GE(total, TotalBlocks);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Loopback().OpenStreamCount(), 0u);
}

}  // namespace
