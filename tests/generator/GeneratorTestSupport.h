#pragma once
// Shared set-up of the generator tests: the generator record at its
// defaults, the "Korvelle Loopback" on its manual clock, and waits for the
// streaming thread that serve the GUI thread's queue instead of sleeping.
#include "audio/VirtualLoopback.h"
#include "generator/GenData.h"
#include "support/ScriptedDialogs.h"
#include "win/GuiThread.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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
// messages) until done() or five seconds have passed; returns done().
inline bool ServeUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        gui::ServePendingSynchronize();
        QCoreApplication::processEvents();
        std::this_thread::yield();
    }
    return true;
}

inline std::vector<std::string> BoxTexts()
{
    std::vector<std::string> texts;
    for (const auto& r : ScriptedDialogs().Records())
        texts.push_back(r.text);
    return texts;
}

}  // namespace generator_test
