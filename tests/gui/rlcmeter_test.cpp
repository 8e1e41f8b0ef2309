// The impedance meter on a real X server: the main window and the generator
// window open, "ZRLC meter" ticked, the loopback's jig set to 470 ohm behind
// a 1000 ohm reference, "Auto Bias" off; "Measure" pressed, the large
// reading shows "470.0 Ohm" and every caption of the meter fits its control.
// With KORVELLE_SHOT_DIR set, the meter window's picture is saved there.
#include <QDir>
#include <QTest>

#include "generator/GenData.h"
#include "generator/GenFun.h"
#include "gui/GuiFixture.h"
#include "impedance/RLCmeter1.h"
#include "impedance/TaskGFsin.h"

namespace {

class MeterOnX11 : public GuiFixture {};

TEST_F(MeterOnX11, MeasureReadsTheJigsResistor)
{
    ShowMainWindow();
    TForm1& f = *Form1;
    f.OutputDevice = 1;  // the loopback
    f.OutVolume->SetPosition(100);
    ASSERT_NE(GenFun, nullptr);
    ASSERT_NE(Impedance1, nullptr);
    DatiGeneratore.FreqCampGen = 40960;
    DatiGeneratore.BitPerS = 16;
    DatiGeneratore.BuffSamples = 1024;
    DatiGeneratore.NumOfBuff = 3;
    Setting->AutoBias->SetChecked(false);
    ZrlcData.AutoBias = false;
    Setting->LOOPsingen->SetChecked(false);
    ZrlcData.LOOPsingen = false;
    ZrlcData.Reference = 2;
    ZrlcData.AutoManual = 0;
    ZrlcData.Frequency = 99;
    Impedance1->LoadSettings();
    Impedance1->ComboBox2->SetItemIndex(99);
    Loopback().SetJig(audio::JigCircuit::Resistor(470, 1000));

    f.IMD->SetChecked(true);
    QWidget* meter = Impedance1->Widget()->window();
    ASSERT_TRUE(ServeUntil([meter] { return meter->windowHandle() && meter->windowHandle()->isExposed(); }, 20));
    Settle();
    QTest::mouseClick(Impedance1->Button1->Widget(), Qt::LeftButton);
    Settle();
    ASSERT_EQ(Impedance1->Button1->Caption(), "Stop");

    // The clock moves a tone buffer at a time; the tone thread refills its
    // ring after each.
    SinGen* tone = Impedance1->Tone;
    ASSERT_NE(tone, nullptr);
    std::int64_t advanced = 0;
    for (int block = 0; block < 14; ++block) {
        const std::uint64_t target = Blocks() + 1;
        for (int k = 0; k < 4; ++k) {
            Loopback().AdvanceFrames(1024, 40960);
            advanced += 1;
            const std::int64_t want = tone->BufferCount() + advanced - 2;
            ASSERT_TRUE(ServeUntil([tone, want] { return tone->BuffersFilled() >= want; }, 20));
        }
        ASSERT_TRUE(ServeUntil([target] { return Blocks() >= target; }, 20));
    }
    Settle();
    EXPECT_EQ(Impedance1->Panel1->Caption(), "470.0 Ohm");
    EXPECT_EQ(Impedance1->ZZ->Caption(), "470.0 Ohm");

    gui_checks::ExpectCaptionsFit(meter);

    if (const char* dir = std::getenv("KORVELLE_SHOT_DIR"))
        meter->grab().save(QDir(dir).filePath("zrlc-meter.png"));

    QTest::mouseClick(Impedance1->Button1->Widget(), Qt::LeftButton);
    Loopback().AdvanceFrames(4096, 40960);
    Settle();
    Impedance1->Close();
    Loopback().SetJig(audio::JigCircuit{});
    Press();  // capture off
}

}  // namespace
