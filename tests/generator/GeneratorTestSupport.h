#pragma once
// Shared set-up of the generator tests: the generator record at its
// defaults, the "Korvelle Loopback" on its manual clock, and waits for the
// streaming thread that serve the GUI thread's queue instead of sleeping.
#include "audio/VirtualLoopback.h"
#include "engine/Global_var.h"
#include "generator/DeviceStall.h"
#include "generator/GenFun.h"
#include "generator/TaskGF.h"
#include "generator/GenData.h"
#include "support/ScriptedDialogs.h"
#include "win/GuiThread.h"
#include "win/MMSystem.h"
#include "vcl/SysUtils.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace generator_test {

// The loopback is output device 1 (0 is the default device).
constexpr int LoopbackOutput = 1;

class GeneratorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetGeneratorDefaults(DatiGeneratore);
        DatiGeneratore.OutDepth8 = DatiGeneratore.OutDepth16 = DatiGeneratore.OutDepth24 = true;
        DatiGeneratore.BuffSamples = BufferLengthForIndex(DatiGeneratore.Buff);
        DatiGeneratore.OldFreqA = DatiGeneratore.FreqA;
        DatiGeneratore.OldFreqB = DatiGeneratore.FreqB;
        DatiGeneratore.FreqChangedA = false;
        DatiGeneratore.FreqChangedB = false;
        auto& loop = audio::VirtualLoopback::Instance();
        loop.ClearFaults();
        loop.UseManualClock();
        loop.RestartClock();
    }
    void TearDown() override
    {
        audio::VirtualLoopback::Instance().ClearFaults();
        EXPECT_EQ(audio::VirtualLoopback::Instance().OpenStreamCount(), 0u) << "a stream was left open";
    }
};

// Serves the GUI thread's queue (boxes shown by a worker, posted window
// messages) until done(), with a minute as the guard of a broken wait;
// returns done().
inline bool ServeUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        gui::ServePendingSynchronize();
        QCoreApplication::processEvents();
        std::this_thread::yield();
    }
    return true;
}

// Moves the loopback's manual clock on a thread of its own, `step` frames of
// `rate` at a time and never past what the outputs have queued (so none runs
// dry), while the GUI thread waits in a call that needs the output to play
// on: Off, or closing the generator window, drains what is queued. The clock
// stays still until startWhen() (when given) is true; startWhen is not
// called again after that. Stops when destroyed. While it runs, a device the
// generator waits on counts as stalled only after a minute: this thread may
// be held up by a loaded machine, which a real device is not.
class ClockRunner {
public:
    explicit ClockRunner(int rate, std::function<bool()> startWhen = nullptr, std::uint64_t step = 8)
        : thread_([this, rate, startWhen = std::move(startWhen), step] {
              auto& loop = audio::VirtualLoopback::Instance();
              bool started = !startWhen;
              while (!stop_.load()) {
                  if (!started) {
                      started = startWhen();
                      polls_.fetch_add(1);
                      if (started)
                          started_.store(true);
                      else {
                          lastLoops_.store(loop.OutputLoopsWithoutEnd());
                          lastQueued_.store(loop.QueuedOutputFrames());
                      }
                  }
                  const std::uint64_t queued = started ? loop.QueuedOutputFrames() : 0;
                  if (queued > 0)
                      loop.AdvanceFrames(std::min(queued, step), static_cast<unsigned>(rate));
                  else
                      std::this_thread::yield();
              }
          })
    {
        generator::SetStalledDeviceMarginForTest(std::chrono::minutes(1));
    }
    ~ClockRunner()
    {
        stop_.store(true);
        thread_.join();
        generator::SetStalledDeviceMarginForTest(std::chrono::milliseconds(0));
    }
    ClockRunner(const ClockRunner&) = delete;
    ClockRunner& operator=(const ClockRunner&) = delete;

    // For a failure's message: whether the clock started, and what the
    // output showed when it last looked before that.
    std::string Seen() const
    {
        return std::string(started_.load() ? "the clock started" : "the clock never started") + " after " +
               std::to_string(polls_.load()) + " looks; before it: loops without end " +
               std::to_string(lastLoops_.load()) + ", queued " + std::to_string(lastQueued_.load());
    }

private:
    std::atomic<bool> started_{false}, lastLoops_{false};
    std::atomic<std::size_t> lastQueued_{0};
    std::atomic<long> polls_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

inline std::vector<std::string> BoxTexts()
{
    std::vector<std::string> texts;
    for (const auto& r : ScriptedDialogs().Records())
        texts.push_back(r.text);
    return texts;
}

// One 16-bit sample of the streaming ring, and a channel of one buffer.
inline std::int16_t Sample16(FuncGen& g, int buffer, int frame, int channel)
{
    std::int16_t v;
    std::memcpy(&v, g.BufferData(buffer) + 4 * frame + 2 * channel, 2);
    return v;
}

inline std::vector<int> Channel16(FuncGen& g, int buffer, int channel)
{
    std::vector<int> v;
    for (int i = 0; i < g.BufferSamples; ++i)
        v.push_back(Sample16(g, buffer, i, channel));
    return v;
}

// Opens the loopback's input for stereo 16-bit frames at a rate: what the
// generator plays, it hears.
inline MMRESULT OpenLoopbackInput(HWAVEIN* input, int rate)
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 2;
    f.nSamplesPerSec = static_cast<DWORD>(rate);
    f.wBitsPerSample = 16;
    f.nBlockAlign = 4;
    f.nAvgBytesPerSec = static_cast<DWORD>(rate) * 4;
    return waveInOpen(input, 0, &f, 0, 0, CALLBACK_NULL);
}

// Hands a recording buffer to the input.
inline bool AddInputBuffer(HWAVEIN input, WAVEHDR* header, std::vector<BYTE>* data)
{
    *header = WAVEHDR{};
    header->lpData = reinterpret_cast<LPSTR>(data->data());
    header->dwBufferLength = static_cast<DWORD>(data->size());
    return waveInPrepareHeader(input, header, sizeof(WAVEHDR)) == MMSYSERR_NOERROR &&
           waveInAddBuffer(input, header, sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
}

// The generator window on the loopback at a rate, 16 bits, with the
// record's levels and buffers as the caller set them.
inline TGenFun* NewLoopbackGenerator(int rate)
{
    SetSampleFormatBits(16);
    GenHost = GeneratorHost{};
    GenHost.OutputDevice = [] { return LoopbackOutput; };
    DatiGeneratore.FreqCampGen = rate;
    DatiGeneratore.BitPerS = 16;
    TGenFun* window = NewForm<TGenFun>(nullptr);
    window->FreqCamp->SetText(IntToStr(rate));
    window->FreqCampChange(nullptr);
    return window;
}

// A folder of its own for each test's files, removed afterwards. Named by the
// test and the process: runs of the same test at once (other checkouts, other
// suites on the machine) do not remove each other's files.
class ScratchFolder {
public:
    ScratchFolder()
        : dir_(std::filesystem::temp_directory_path() /
               ("korvelle_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~ScratchFolder() { std::filesystem::remove_all(dir_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
    std::string Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(PathOf(name), std::ios::binary) << text;
        return PathOf(name);
    }
    const std::filesystem::path& Dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

// The generator window playing to the loopback, at 16 bits.
class GeneratorWindowFixture : public GeneratorFixture {
protected:
    void SetUp() override
    {
        GeneratorFixture::SetUp();
        GenHost = GeneratorHost{};
        GenHost.OutputDevice = [] { return LoopbackOutput; };
        SetSampleFormatBits(16);
        window.reset(NewForm<TGenFun>(nullptr));
    }
    void TearDown() override
    {
        window.reset();
        GenHost = GeneratorHost{};
        GeneratorFixture::TearDown();
    }
    std::unique_ptr<TGenFun> window;
};

}  // namespace generator_test
