// What the generator really plays, recorded on the "Korvelle Loopback"'s
// input: limited pulse trains are played whole before the stream ends, a
// refused loop request leaves no stream open, and the streaming thread held
// up (the test's clock running on while it cannot refill), from any point of
// its cycle, loses nothing for up to its ring past its next refill, while a
// longer hold-up shows its excess, in frames, in the generator window.
// Every way of stopping a stream or a loop ends the tone in a fade to 0.
#include "generator/GenFun.h"

#include "GeneratorTestSupport.h"
#include "engine/Global_var.h"
#include "generator/LoopPlayback.h"
#include "generator/SampleWriters.h"
#include "generator/TaskGF.h"
#include "win/MemoryBudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace generator_test;

namespace {

constexpr int Rate = 48000;
constexpr int BufferFrames = 64;  // buffer length index 0

// Records the loopback's input from the clock's zero, 16-bit stereo.
class LoopbackRecording {
public:
    explicit LoopbackRecording(int frames) : data_(static_cast<std::size_t>(frames) * 4)
    {
        ok_ = OpenLoopbackInput(&input_, Rate) == MMSYSERR_NOERROR && AddInputBuffer(input_, &header_, &data_) &&
              waveInStart(input_) == MMSYSERR_NOERROR;
    }
    ~LoopbackRecording()
    {
        waveInReset(input_);
        waveInUnprepareHeader(input_, &header_, sizeof(WAVEHDR));
        waveInClose(input_);
    }
    bool Ok() const { return ok_; }
    // One channel of what arrived so far (the header stays queued).
    std::vector<int> Channel(int channel) const
    {
        std::vector<int> v;
        for (std::size_t i = 0; i < header_.dwBytesRecorded / 4; ++i) {
            std::int16_t s;
            std::memcpy(&s, data_.data() + 4 * i + 2 * static_cast<std::size_t>(channel), 2);
            v.push_back(s);
        }
        return v;
    }

private:
    HWAVEIN input_ = nullptr;
    WAVEHDR header_{};
    std::vector<BYTE> data_;
    bool ok_ = false;
};

class WholeOutput : public GeneratorFixture {
protected:
    void SetUp() override
    {
        GeneratorFixture::SetUp();
        DatiGeneratore.LevelL = DatiGeneratore.LevelR = 20000;
        DatiGeneratore.Buff = 0;
        DatiGeneratore.BuffSamples = BufferFrames;
    }
    void TearDown() override
    {
        window.reset();
        GenHost = GeneratorHost{};
        memory_budget::SetLimit(0);
        GeneratorFixture::TearDown();
    }
    // The buffers the thread must have queued once the device has played
    // `frames` (it reads two ahead), for `threadBuffers` buffers of the thread (the
    // ring and one) and `total` buffers in all.
    static std::int64_t QueuedAfter(std::int64_t frames, int threadBuffers, std::int64_t total)
    {
        return std::min<std::int64_t>(total, threadBuffers + (frames + 2) / BufferFrames);
    }
    // From the clock's zero: a new generator window, a recording of the
    // loopback's input, and On pressed. Null when any of it failed.
    std::unique_ptr<LoopbackRecording> StartRecorded()
    {
        if (!audio::VirtualLoopback::Instance().RestartClock())
            return nullptr;
        window.reset(NewLoopbackGenerator(Rate));
        auto recorder = std::make_unique<LoopbackRecording>(4096);
        if (!recorder->Ok())
            return nullptr;
        window->OnOffClick(nullptr);
        if (window->GenThread == nullptr || window->GenThread->OpenFailed)
            return nullptr;
        return recorder;
    }
    // The watchdog's two looks: the first sees the counter move (or sets
    // it), the second finds it still and the thread done.
    void Watchdog()
    {
        window->Timer1Timer(nullptr);
        window->Timer1Timer(nullptr);
    }
    std::unique_ptr<TGenFun> window;
};

}  // namespace

TEST_F(WholeOutput, SinglePulseAndTrainOfThreeArePlayedWholeThenTheStreamEnds)
{
    // 510 us high, 1500 us low at 48000 Hz: W = 24.48, P = 96.48 samples.
    // A frame i is high when i - trunc(i / P) P <= W (exact in hundredths).
    auto expected = [](int frames, int end, int height) {
        std::vector<int> v(static_cast<std::size_t>(frames), 0);
        for (int i = 0; i < end && i < frames; ++i) {
            const int h = 100 * i - (100 * i / 9648) * 9648;
            v[static_cast<std::size_t>(i)] = h <= 2448 ? height : 0;
        }
        return v;
    };
    struct Case {
        const char* name;
        int repetition;
        int end;        // trunc(P), trunc(3 P)
        int bufferIndex;  // NumOfBuff: the ring holds this + 1 buffers, the thread one more
    };
    for (const Case& c : {Case{"single pulse, ring of 8", 0, 96, 7}, Case{"three pulses, ring of 8", 2, 289, 7},
                          Case{"three pulses, ring of 2", 2, 289, 1}}) {
        SCOPED_TRACE(c.name);
        DatiGeneratore.NumOfBuff = c.bufferIndex;
        DatiGeneratore.WaveFunctL = DatiGeneratore.WaveFunctR = WavePulse;
        DatiGeneratore.TypeOfRepetition = c.repetition;
        DatiGeneratore.PulseNumber = 3;
        DatiGeneratore.PulseWidth = 510;
        DatiGeneratore.PulseRepetition = 1500;
        const auto recorder = StartRecorded();
        ASSERT_NE(recorder, nullptr);
        TGenFun& g = *window;
        const int threadBuffers = c.bufferIndex + 2;
        const std::int64_t total = c.end / BufferFrames + 1;
        auto& loop = audio::VirtualLoopback::Instance();
        // Up to three frames before the last buffer has played: the stream
        // is still open and its thread waits for it.
        std::int64_t played = 0;
        while (played + 8 <= total * BufferFrames - 3) {
            loop.AdvanceFrames(8, Rate);
            played += 8;
            ASSERT_TRUE(ServeUntil([&] { return g.GenThread->BuffersQueued.load() >= QueuedAfter(played, threadBuffers, total); }))
                << played;
        }
        loop.AdvanceFrames(total * BufferFrames - 3 - played, Rate);
        EXPECT_FALSE(g.GenThread->ExecuteDone.load()) << "the stream ended before its last buffer had played";
        EXPECT_EQ(g.GenThread->BuffersQueued.load(), total) << "no buffer after the one that holds the train's end";
        loop.AdvanceFrames(1, Rate);
        ASSERT_TRUE(ServeUntil([&] { return g.GenThread->ExecuteDone.load(); }));
        Watchdog();
        EXPECT_EQ(g.GenThread, nullptr) << "the watchdog switched the generator off";
        EXPECT_EQ(audio::VirtualLoopback::Instance().OpenStreamCount(), 1u) << "only the recorder's input is open";
        loop.AdvanceFrames(512, Rate);
        const int frames = static_cast<int>(total * BufferFrames + 500);
        std::vector<int> left = recorder->Channel(0);
        std::vector<int> right = recorder->Channel(1);
        ASSERT_GE(left.size(), static_cast<std::size_t>(frames));
        left.resize(static_cast<std::size_t>(frames));
        right.resize(static_cast<std::size_t>(frames));
        EXPECT_EQ(left, expected(frames, c.end, 20000));
        EXPECT_EQ(right, expected(frames, c.end, 20000));
        EXPECT_EQ(g.ShownLostFrames, 0u);
        window.reset();
    }
}

TEST_F(WholeOutput, RefusedLoopRequestsLeaveNoStreamOpen)
{
    auto& loop = audio::VirtualLoopback::Instance();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int code;
    };
    int supportsCalls = 0;
    const std::vector<Case> cases = {
        {"format refused", [&] { loop.RefuseNextOpens(1); }, WaveSine},
        {"open refused after the query",
         [&] {
             supportsCalls = 0;
             loop.SetFormatFilter([&](audio::Direction, const audio::PcmFormat&) { return ++supportsCalls == 1; });
         },
         WaveSine},
        {"nothing to play", [] {}, LoopTextWave},
        {"memory refused", [] { memory_budget::SetLimit(1000); }, WaveSine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogs().Clear();
        const std::size_t before = loop.OpenStreamCount();
        c.arrange();
        LoopRequest r;
        r.Code = c.code;
        r.AL = r.AR = 1000;
        r.F = 1000;
        r.N = 48000;
        HWAVEOUT handle = nullptr;
        EXPECT_EQ(OpenLoop(nullptr, LoopbackOutput, LoopFormatFor(Rate, 16), r, &handle), nullptr);
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(loop.OpenStreamCount(), before) << "the refused request left a stream open";
        EXPECT_EQ(ScriptedDialogs().Records().size(), 1u) << "one box says why";
        loop.ClearFaults();
        memory_budget::SetLimit(0);
    }
}

TEST_F(WholeOutput, AHoldUpShorterThanTheRingLosesNothingFromAnyPointOfTheCycleALongerOneLosesTheExcess)
{
    // A ring of three buffers of 64 frames of a DC level. The thread is held
    // up (the clock runs on in one step, so it cannot refill) `phase` frames
    // after it refilled the buffer the device had just handed back. The
    // buffer being played then has 64 - phase frames left, and the whole
    // ring is queued behind it: counted from the end of that buffer, when
    // the thread's next refill falls due, a hold-up of up to the ring (192
    // frames) loses nothing, and a longer one loses exactly its excess, in
    // one gap of silence, counted once the output goes on after it.
    struct Case {
        int phase;     // frames since the last refill
        int pastDue;   // frames of the hold-up after the current buffer's end
        int lost;
    };
    const Case cases[] = {
        {0, 0, 0},   {0, 191, 0},  {0, 192, 0},  {0, 193, 1},  {0, 229, 37},
        {1, 191, 0}, {1, 192, 0},  {1, 193, 1},  {32, 1, 0},   {32, 192, 0},
        {32, 193, 1}, {32, 229, 37}, {63, 191, 0}, {63, 192, 0}, {63, 193, 1}, {63, 229, 37},
    };
    DatiGeneratore.NumOfBuff = 2;
    DatiGeneratore.WaveFunctL = DatiGeneratore.WaveFunctR = WaveDcPositive;
    auto& loop = audio::VirtualLoopback::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << ", " << c.pastDue << " past due");
        const auto recorder = StartRecorded();
        ASSERT_NE(recorder, nullptr);
        TGenFun& g = *window;
        FuncGen& t = *g.GenThread;
        ASSERT_EQ(t.NumBuffers, 3);
        ASSERT_EQ(t.Slots, 4);
        // The device reads two frames ahead of the clock and hands a buffer
        // back once it has taken its last frame; the thread puts it straight
        // back, refilled. `gap` is the silence played so far.
        std::int64_t clock = 0, gap = 0;
        auto advance = [&](std::int64_t frames) {
            const std::int64_t queuedEnd = t.BuffersQueued.load() * BufferFrames;
            loop.AdvanceFrames(static_cast<std::uint64_t>(frames), Rate);
            clock += frames;
            gap += std::max<std::int64_t>(0, clock + 2 - gap - queuedEnd);
            const std::int64_t handedBack = (clock + 2 - gap) / BufferFrames;
            return ServeUntil([&] { return t.BuffersQueued.load() >= t.Slots + handedBack; });
        };
        ASSERT_TRUE(advance(BufferFrames - 2));  // the first buffer is back and refilled
        if (c.phase > 0) {
            ASSERT_TRUE(advance(c.phase));
        }
        ASSERT_TRUE(advance(BufferFrames - c.phase + c.pastDue));  // the hold-up
        for (int k = 0; k < 4; ++k)
            ASSERT_TRUE(advance(BufferFrames));
        ASSERT_EQ(gap, c.lost) << "the test's own account of the silence";
        ASSERT_TRUE(ServeUntil([&] { return t.LostFrames.load() == static_cast<std::uint64_t>(c.lost); }))
            << t.LostFrames.load();

        // The recording: the level throughout, but for one gap of the lost
        // frames.
        const std::vector<int> left = recorder->Channel(0);
        ASSERT_GE(left.size(), static_cast<std::size_t>(clock));
        const auto first = std::find(left.begin(), left.begin() + clock, 0);
        const auto last = std::find_if(first, left.begin() + clock, [](int v) { return v != 0; });
        EXPECT_EQ(last - first, c.lost);
        EXPECT_EQ(std::count(left.begin(), left.begin() + clock, 0), c.lost) << "the only silence";

        g.Timer1Timer(nullptr);
        EXPECT_EQ(g.LossCount->Caption(), "Lost: " + std::to_string(c.lost));
        EXPECT_EQ(g.LossLamp->Color(), c.lost == 0 ? static_cast<TColor>(0x00FF00) : clRed);
        g.OnOffClick(nullptr);
        if (c.lost > 0) {
            EXPECT_EQ(g.LossCount->Caption(), "Lost: " + std::to_string(c.lost)) << "the count stays shown after Off";
            g.OnOffClick(nullptr);
            EXPECT_EQ(g.LossCount->Caption(), "Lost: 0") << "and is reset at the next On";
            g.OnOffClick(nullptr);
        }
        window.reset();
    }
}

TEST_F(WholeOutput, EveryWayOfStoppingPlaysWhatIsQueuedThenFadesToZero)
{
    // A 1 kHz sine of 20000 at 48000 Hz (48 frames a period) on both
    // channels, buffers of 64 frames, a ring of three and the thread's slot.
    // The stop comes `phase` frames after a refill, the whole ring queued:
    // every buffer queued then is heard whole, then one more that goes on
    // with the tone, frame k of it at (63 - k) / 64 of its level, and then
    // silence. So no step between two samples exceeds the tone's own
    // largest step and a 64th of its level.
    constexpr int A = 20000;
    constexpr double Pi = 3.14159265358979323846;
    auto tone = [](std::int64_t n) { return static_cast<int>(A * std::sin(2 * Pi * static_cast<double>(n) / 48)); };
    int toneStep = 0;
    for (int n = 0; n < 48; ++n)
        toneStep = std::max(toneStep, std::abs(tone(n + 1) - tone(n)));

    struct Path {
        const char* name;
        std::function<void()> stop;
        bool windowStays;
    };
    const Path paths[] = {
        {"Off", [this] { window->OnOffClick(nullptr); }, true},
        {"switched off by the main window", [this] { window->SwitchOff(); }, true},
        {"the window destroyed while it plays", [this] { window.reset(); }, false},
    };
    DatiGeneratore.NumOfBuff = 2;
    DatiGeneratore.WaveFunctL = DatiGeneratore.WaveFunctR = WaveSine;
    DatiGeneratore.FreqA = DatiGeneratore.FreqB = DatiGeneratore.OldFreqA = DatiGeneratore.OldFreqB = 1000;
    ASSERT_EQ(DatiGeneratore.Phase, 0);
    auto& loop = audio::VirtualLoopback::Instance();
    for (const Path& path : paths) {
        for (const int phase : {0, 1, 32, 63}) {
            SCOPED_TRACE(testing::Message() << path.name << ", " << phase << " frames after a refill");
            const auto recorder = StartRecorded();
            ASSERT_NE(recorder, nullptr);
            FuncGen* t = window->GenThread;
            ASSERT_EQ(t->Slots, 4);
            // The device takes two frames ahead of the clock and hands a
            // buffer back once it has its last frame; the thread refills it
            // at once.
            const int clock = BufferFrames - 2 + phase;
            loop.AdvanceFrames(static_cast<std::uint64_t>(clock), Rate);
            ASSERT_TRUE(ServeUntil([&] { return t->BuffersQueued.load() >= t->Slots + (clock + 2) / BufferFrames; }));
            const std::int64_t total = (t->BuffersQueued.load() + 1) * BufferFrames;
            {
                ClockRunner runner(Rate, [t] { return t->Terminated(); });
                path.stop();
            }
            if (path.windowStays) {
                EXPECT_EQ(window->GenThread, nullptr);
                EXPECT_EQ(window->LossCount->Caption(), "Lost: 0");
            }
            EXPECT_EQ(loop.OpenStreamCount(), 1u) << "only the recorder's input is open";
            // The drain left the clock two frames short of the end.
            loop.AdvanceFrames(256 + 2, Rate);
            for (int channel = 0; channel < 2; ++channel) {
                SCOPED_TRACE(channel == 0 ? "left" : "right");
                const std::vector<int> x = recorder->Channel(channel);
                ASSERT_GE(x.size(), static_cast<std::size_t>(total + 256));
                // The ring as it stood, whole (after the first buffer's fade-in).
                for (std::int64_t n = BufferFrames; n < total - BufferFrames; ++n)
                    ASSERT_NEAR(x[static_cast<std::size_t>(n)], tone(n), 1) << "frame " << n;
                // The fade.
                for (std::int64_t k = 0; k < BufferFrames; ++k) {
                    const std::int64_t n = total - BufferFrames + k;
                    ASSERT_NEAR(x[static_cast<std::size_t>(n)], tone(n) * (BufferFrames - 1 - k) / BufferFrames, 1)
                        << "frame " << k << " of the fade";
                }
                EXPECT_EQ(x[static_cast<std::size_t>(total - 1)], 0);
                EXPECT_EQ(std::count(x.begin() + total, x.begin() + total + 256, 0), 256) << "silence after it";
                int worst = 0;
                for (std::size_t n = 1; n < x.size(); ++n)
                    worst = std::max(worst, std::abs(x[n] - x[n - 1]));
                EXPECT_LE(worst, toneStep + A / BufferFrames + 2);
            }
            window.reset();
        }
    }
}

TEST_F(WholeOutput, EveryWayOfStoppingALoopGoesOnFromWhereItIsThenFadesToZero)
{
    // A loop of a 1 kHz sine at 48000 Hz (48 frames a period), stopped when
    // the device is at frame p of its pass: the loop plays on, unbroken,
    // for the lead, then the fade goes on with the loop's waveform, frame k
    // at (F - 1 - k) / F of it, and then there is silence. The stop points
    // include the lead ending just before, at the frame after, and beyond
    // the pass's end, so the fade continues the waveform across the loop's
    // seam. No step between two samples exceeds the tone's own largest step
    // and an F-th of its level, and only the recorder's stream stays open.
    constexpr int A = 20000;
    constexpr double Pi = 3.14159265358979323846;
    const std::int64_t lead = LoopStopLeadFrames(Rate);
    const std::int64_t F = LoopFadeFrames(Rate);
    ASSERT_EQ(lead, 2400);
    ASSERT_EQ(F, 960);

    struct Playing {
        LoopBuffer* buffer = nullptr;
        HWAVEOUT handle = nullptr;
    };
    struct Path {
        const char* name;
        std::function<Playing()> start;
        std::function<void(const Playing&)> stop;
        bool windowStays;
    };
    auto ownLoop = [this] {
        window->Loop->SetChecked(true);
        window->OnOffClick(nullptr);
        return Playing{window->OwnLoop, window->WaveOutHandle};
    };
    auto instrumentTone = [this] {
        Playing p;
        p.buffer = window->StartLoopSignal(nullptr, &p.handle, 2, A, A, 1000, 1000);
        return p;
    };
    auto textWave = [this] {
        // 100 periods of the sine as a text waveform, played at its rate.
        window->TextLeft.clear();
        for (int n = 0; n < 4800; ++n)
            window->TextLeft.push_back(static_cast<std::int32_t>(std::lround(A * std::sin(2 * Pi * n / 48))));
        window->TextRight = window->TextLeft;
        window->FileFrames = 4800;
        window->FileSampleRate = Rate;
        window->FileBitDepth = 16;
        window->Button17Click(nullptr);
        return Playing{window->FileBuffer, window->FileWaveOut};
    };
    const Path paths[] = {
        {"Off", ownLoop, [this](const Playing&) { window->OnOffClick(nullptr); }, true},
        {"switched off by the main window", ownLoop, [this](const Playing&) { window->SwitchOff(); }, true},
        {"the window destroyed while it plays", ownLoop, [this](const Playing&) { window.reset(); }, false},
        {"an instrument's test tone stopped", instrumentTone,
         [this](const Playing& p) { EXPECT_TRUE(window->StopLoopPlayback(p.handle, p.buffer)); }, true},
        {"a text waveform's Stop", textWave, [this](const Playing&) { window->Button17Click(nullptr); }, true},
    };
    DatiGeneratore.WaveFunctL = DatiGeneratore.WaveFunctR = WaveSine;
    DatiGeneratore.FreqA = DatiGeneratore.FreqB = DatiGeneratore.OldFreqA = DatiGeneratore.OldFreqB = 1000;
    ASSERT_EQ(DatiGeneratore.Phase, 0);
    auto& loop = audio::VirtualLoopback::Instance();
    for (const Path& path : paths) {
        // Frames before the end of the pass where the device is at the stop.
        for (const std::int64_t beforeEnd : {std::int64_t{-1}, lead + 1, lead, lead - 1, std::int64_t{1000}}) {
            SCOPED_TRACE(testing::Message() << path.name << ", " << beforeEnd << " frames before the pass's end");
            ASSERT_TRUE(loop.RestartClock());
            window.reset(NewLoopbackGenerator(Rate));
            const Playing playing = path.start();
            ASSERT_NE(playing.buffer, nullptr);
            ASSERT_NE(playing.handle, nullptr);
            const LoopBuffer& b = *playing.buffer;
            ASSERT_EQ(b.BitDepth, 16);
            const std::int64_t L = b.Frames;
            // The loop's own samples, taken before the stop frees them.
            std::vector<int> source[2];
            for (int channel = 0; channel < 2; ++channel)
                for (std::int64_t i = 0; i < L; ++i)
                    source[channel].push_back(generator_samples::Read(b.Data.get(), 16, i, channel));
            ASSERT_GE(*std::max_element(source[0].begin(), source[0].end()), A - 1);
            // -1: the stop comes at the device's first frames (a clock at
            // 1, the device three frames into the pass).
            const std::int64_t p = beforeEnd < 0 ? 3 : L - beforeEnd;
            const std::int64_t clock = p - 2;  // the device takes two frames ahead of the clock
            const std::int64_t end = clock + 2 + lead;  // where the fade starts
            auto recorder = std::make_unique<LoopbackRecording>(static_cast<int>(end + F + 1024));
            ASSERT_TRUE(recorder->Ok());
            loop.AdvanceFrames(static_cast<std::uint64_t>(clock), Rate);
            std::string seen;  // what the clock saw, for a failure's message
            {
                // The clock stays still until the loop has been told where to
                // end (the lead and the fade are all that is left to play).
                // The queued count alone cannot tell: with the device a lead
                // before the pass's end, the endless loop's pass and the
                // queued fade add up to the same count before the end is set.
                ClockRunner runner(Rate, [&] {
                    return !loop.OutputLoopsWithoutEnd() && loop.QueuedOutputFrames() == static_cast<std::size_t>(lead + F);
                });
                path.stop(playing);
                seen = runner.Seen();
            }
            if (path.windowStays) {
                EXPECT_FALSE(window->IsGenerating());
                EXPECT_EQ(window->OwnLoop, nullptr);
            }
            EXPECT_EQ(loop.OpenStreamCount(), 1u) << "only the recorder's input is open";
            loop.AdvanceFrames(256 + 8, Rate);
            for (int channel = 0; channel < 2; ++channel) {
                SCOPED_TRACE(channel == 0 ? "left" : "right");
                const std::vector<int> x = recorder->Channel(channel);
                ASSERT_GE(x.size(), static_cast<std::size_t>(end + F + 256)) << seen;
                const std::vector<int>& s = source[channel];
                for (std::int64_t n = 0; n < end; ++n)
                    ASSERT_EQ(x[static_cast<std::size_t>(n)], s[static_cast<std::size_t>(n % L)]) << "frame " << n;
                for (std::int64_t k = 0; k < F; ++k) {
                    const std::int64_t v = s[static_cast<std::size_t>((end + k) % L)];
                    ASSERT_EQ(x[static_cast<std::size_t>(end + k)], v * (F - 1 - k) / F) << "frame " << k << " of the fade";
                }
                EXPECT_EQ(x[static_cast<std::size_t>(end + F - 1)], 0);
                EXPECT_EQ(std::count(x.begin() + end + F, x.begin() + end + F + 256, 0), 256) << "silence after it";
                int toneStep = 0;
                for (std::int64_t n = 1; n <= L; ++n)
                    toneStep = std::max(toneStep, std::abs(s[static_cast<std::size_t>(n % L)] - s[static_cast<std::size_t>(n - 1)]));
                int worst = 0;
                for (std::size_t n = 1; n < x.size(); ++n)
                    worst = std::max(worst, std::abs(x[n] - x[n - 1]));
                EXPECT_LE(worst, toneStep + A / F + 1);
            }
            recorder.reset();
            window.reset();
        }
    }
}
