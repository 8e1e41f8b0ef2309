#pragma once
// The impedance meter on a real X server, measuring the virtual loopback's
// jig: the main window and the generator window open, the generator on the
// loopback at 40960 Hz, the meter at 1000 Hz against the 1000 ohm reference
// (range 3). The test is the device's clock, one tone buffer at a time.
#include <cstdint>
#include <functional>

#include "generator/GenData.h"
#include "generator/GenFun.h"
#include "gui/GuiFixture.h"
#include "impedance/RLCmeter1.h"
#include "impedance/TaskGFsin.h"

class MeterOnJigFixture : public GuiFixture {
protected:
    static constexpr unsigned kRate = 40960;

    // Shows the meter with the jig given, nothing pressed. `beforeLoad`
    // changes settings the meter reads when it loads them (the method).
    void OpenMeter(const audio::JigCircuit& jig, bool autoBias, std::int32_t toneFrames = 1024,
                   const std::function<void()>& beforeLoad = {})
    {
        ShowMainWindow();
        TForm1& f = *Form1;
        f.OutputDevice = 1;  // the loopback
        f.OutVolume->SetPosition(100);
        ASSERT_NE(GenFun, nullptr);
        ASSERT_NE(Impedance1, nullptr);
        toneFrames_ = toneFrames;
        DatiGeneratore.FreqCampGen = kRate;
        DatiGeneratore.BitPerS = 16;
        DatiGeneratore.BuffSamples = toneFrames;
        DatiGeneratore.NumOfBuff = 3;
        Setting->AutoBias->SetChecked(autoBias);
        ZrlcData.AutoBias = autoBias;
        Setting->LOOPsingen->SetChecked(false);
        ZrlcData.LOOPsingen = false;
        if (beforeLoad)
            beforeLoad();
        ZrlcData.Reference = 2;
        ZrlcData.AutoManual = 0;
        ZrlcData.Frequency = 99;
        Impedance1->LoadSettings();
        Impedance1->ComboBox2->SetItemIndex(99);
        Loopback().SetJig(jig);
        f.IMD->SetChecked(true);
        meter_ = Impedance1->Widget()->window();
        QWidget* meter = meter_;
        ASSERT_TRUE(ServeUntil([meter] { return meter->windowHandle() && meter->windowHandle()->isExposed(); }));
        Settle();
    }

    // Moves the clock one tone buffer at a time until the next captured
    // block, letting the tone thread refill its ring after each.
    void MeterBlock()
    {
        SinGen* tone = Impedance1->Tone;
        ASSERT_NE(tone, nullptr);
        const std::uint64_t target = Blocks() + 1;
        for (std::int32_t frames = 0; frames < Form1->BufferPoints; frames += toneFrames_) {
            Loopback().AdvanceFrames(std::uint64_t(toneFrames_), kRate);
            ++toneBuffers_;
            const std::int64_t want = tone->BufferCount() + toneBuffers_ - 2;
            ASSERT_TRUE(ServeUntil([tone, want] { return tone->BuffersFilled() >= want; }, 20));
        }
        ASSERT_TRUE(ServeUntil([target] { return Blocks() >= target; }, 20));
    }

    QWidget* meter_ = nullptr;
    std::int32_t toneFrames_ = 1024;
    std::int64_t toneBuffers_ = 0;  // tone buffers the clock has moved on
};
