#pragma once
// The impedance meter end to end: the real main window captures from the
// virtual loopback on a manual clock (40960 Hz, 4096 points), the meter's
// tone thread plays the test tone, and the loopback's jig puts a reference
// resistor of 1000 ohm and a part between the right output and the left
// input.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

#include "audio/VirtualLoopback.h"
#include "engine/Fft.h"
#include "generator/GenData.h"
#include "generator/GenFun.h"
#include "impedance/RLCmeter1.h"
#include "impedance/TaskGFsin.h"
#include "mainwindow/CaptureFixture.h"
#include "settings/Settings.h"

namespace meter_test {

using audio::JigCircuit;

constexpr double Rref = 1000;
constexpr std::int32_t ToneFrames = 1024;  // frames per buffer of the tone thread

class MeterFixture : public CaptureFixture {
protected:
    void SetUp() override
    {
        CaptureFixture::SetUp();
        ASSERT_EQ(Form1->SamplingRate, 40960);
        ASSERT_EQ(Form1->BufferPoints, 4096);
        ASSERT_NE(GenFun, nullptr);
        ASSERT_NE(Impedance1, nullptr);
        // The tone at the capture's rate, so that it lies on its bin.
        DatiGeneratore.FreqCampGen = 40960;
        DatiGeneratore.BitPerS = 16;
        DatiGeneratore.BuffSamples = ToneFrames;
        DatiGeneratore.NumOfBuff = 3;  // four buffers
        Setting->AutoBias->SetChecked(false);
        ZrlcData.AutoBias = false;
        Setting->LOOPsingen->SetChecked(false);
        ZrlcData.LOOPsingen = false;
        ZrlcData.Reference = 2;  // 1000 ohm
        ZrlcData.Units = 0;
        ZrlcData.UnitsC = 1;  // nF
        ZrlcData.UnitsL = 1;  // mH
        ZrlcData.AutoManual = 0;
        ZrlcData.Type = 0;
        ZrlcData.Frequency = 99;
        Impedance1->LoadSettings();
        Impedance1->ComboBox2->SetItemIndex(99);
    }

    void TearDown() override
    {
        if (Impedance1 && Impedance1->Button1->Caption() == "Stop")
            Impedance1->Button1Click(Impedance1->Button1);
        // Let the tone's fade-out play, so that closing does not wait for it.
        AdvanceTone(2 * ToneFrames);
        if (Impedance1 && Impedance1->Visible())
            Impedance1->Close();
        Loopback().SetJig(JigCircuit{});
        CaptureFixture::TearDown();
    }

    void Open(const JigCircuit& part)
    {
        Loopback().SetJig(part);
        Form1->IMD->SetChecked(true);
        ASSERT_TRUE(Impedance1->Visible());
    }

    void Measure() { Impedance1->Button1Click(Impedance1->Button1); }

    // The next part of a table: the first opens the meter, the others only
    // change the jig while the streams run.
    void Connect(const JigCircuit& part, bool& first)
    {
        if (first)
            Open(part);
        else
            Loopback().SetJig(part);
        first = false;
    }

    // Moves the clock by `frames` in steps of one tone buffer, letting the
    // tone thread refill its ring after each.
    void AdvanceTone(std::int64_t frames)
    {
        for (std::int64_t done = 0; done < frames; done += ToneFrames) {
            Loopback().AdvanceFrames(ToneFrames, unsigned(DatiGeneratore.FreqCampGen));
            advanced_ += ToneFrames;
            SinGen* tone = Impedance1 ? Impedance1->Tone : nullptr;
            if (tone && !tone->Suspended() && !tone->Failed()) {
                if (tone != baseTone_) {
                    baseTone_ = tone;
                    baseFilled_ = tone->BufferCount();
                    primedAt_ = advanced_ - ToneFrames;
                }
                const std::int64_t want = baseFilled_ + (advanced_ - primedAt_) / ToneFrames - 1;
                ASSERT_TRUE(ServeUntil([tone, want] { return tone->BuffersFilled() >= want; }, 20));
            }
        }
    }

    // Lets `count` more blocks through the per-block pass.
    void Blocks(int count)
    {
        for (int i = 0; i < count; ++i) {
            const std::uint64_t target = CaptureFixture::Blocks() + 1;
            AdvanceTone(Form1->BufferPoints);
            ASSERT_TRUE(ServeUntil([target] { return CaptureFixture::Blocks() >= target; }, 20)) << i;
        }
    }

    // Measure, then enough blocks for a settled reading.
    void MeasureAndSettle(int blocks = 14)
    {
        Measure();
        ASSERT_EQ(Impedance1->Button1->Caption(), "Stop");
        Blocks(blocks);
    }

    static std::string Text(TControl* c) { return c->Caption(); }

    // Serves the GUI queue until the condition holds, looking again every
    // millisecond: the tone thread's refills wake no waiter (only the
    // passes it queues do), so a wait for a refill alone would sleep until
    // some unrelated wake-up.
    static bool ServeUntil(const std::function<bool()>& done, int seconds = 60)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (gui::ServeUntil(done, std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(1))))
                return true;
        }
        return done();
    }

    // The clock and the tone thread's fills: each buffer's time the clock
    // moves, the thread refills one buffer (one of slack for the device's
    // look-ahead).
    std::int64_t advanced_ = 0;
    std::int64_t primedAt_ = 0;
    std::int64_t baseFilled_ = 0;
    SinGen* baseTone_ = nullptr;
};

}  // namespace meter_test
