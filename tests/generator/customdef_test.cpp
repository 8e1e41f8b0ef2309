// The custom waveform tool: opening on the table, the rows' controls, the
// preview's clipping mark, rejected entries, Apply into the table and the
// tab, and Cancel.
#include "generator/CustomDef.h"

#include "GeneratorTestSupport.h"
#include "generator/Custom.h"
#include "generator/GenFun.h"
#include "generator/Wavesynthesis.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace generator_test;

namespace {

// Each test opens the tool on the generator window through Open(), after filling WAVE if it needs
// harmonics, since the rows are set up from the table at opening.
class CustomDefTest : public GeneratorWindowFixture {
protected:
    void SetUp() override
    {
        GeneratorWindowFixture::SetUp();
        // Set after the base SetUp, which resets the record, and before the tool opens: the
        // frequency bars' maximum of 24000 is half this rate.
        DatiGeneratore.FreqCampGen = 48000;
        ScriptedDialogs().Clear();
    }
    void TearDown() override
    {
        // The tool was built on the window, so it must go before the base TearDown destroys the
        // window.
        tool.reset();
        ScriptedDialogs().Clear();
        GeneratorWindowFixture::TearDown();
        // WAVE is global; harmonics left in it would show up as rows in the next test.
        ClearWaveTable();
    }
    TCustomDef& Open()
    {
        tool.reset(NewForm<TCustomDef>(window.get()));
        return *tool;
    }
    // Enables row `row` (1 .. 20) at full scale and `frequency` Hz.
    static void FullScaleRow(TCustomDef& t, int row, const char* frequency)
    {
        // Rows are numbered from 1 and the arrays from 0: row 3 is index 2. The row is enabled
        // first because its bar and edit are disabled while it is unchecked.
        const int i = row - 1;
        t.Enable[i]->SetChecked(true);
        t.AmplitudeBar[i]->SetPosition(t.AmplitudeBar[i]->Max());
        t.FrequencyEdit[i]->SetText(frequency);
    }
    std::unique_ptr<TCustomDef> tool;
};

}  // namespace

TEST_F(CustomDefTest, AnEmptyFunctionOpensWithTwentyDisabledRows)
{
    TCustomDef& t = Open();
    EXPECT_EQ(t.Caption(), "Custom functions professional tool 1.3 ");
    for (int i = 0; i < TCustomDef::Rows; ++i) {
        EXPECT_FALSE(t.Enable[i]->Checked()) << i;
        EXPECT_FALSE(t.AmplitudeBar[i]->Enabled()) << i;
        EXPECT_FALSE(t.FrequencyEdit[i]->Enabled()) << i;
        EXPECT_EQ(t.FrequencyEdit[i]->Text(), "100") << i;
        EXPECT_EQ(t.AmplitudeEdit[i]->Text(), "-999") << i;
        EXPECT_EQ(t.Enable[i]->Caption(), "Enable " + std::to_string(i + 1));
        EXPECT_EQ(t.FrequencyBar[i]->Max(), 24000);
        EXPECT_EQ(t.AmplitudeBar[i]->Max(), 65535);
    }
    // Button3 turns on with a change, so its being off shows that filling the controls at opening
    // did not count as one.
    EXPECT_FALSE(t.Button3->Enabled());
    EXPECT_EQ(SynthesisVisual != nullptr, true);
    t.DrawPreview();
    EXPECT_FALSE(t.Clip->Visible());
    // "Cancel" right after opening closes without a question.
    t.Button2Click(nullptr);
    EXPECT_EQ(t.ModalResult(), mrCancel);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(CustomDefTest, OneFullScaleRowFitsTwoClip)
{
    TCustomDef& t = Open();
    FullScaleRow(t, 1, "1000");
    const TWave& r = t.HarmonicRows[0];
    EXPECT_TRUE(r.Enabled);
    EXPECT_EQ(r.AmplitudeInt, 65535);
    EXPECT_EQ(r.Frequency, 1000);
    // The name is built from the row's values: level in dB, phase, frequency. 65535 of 65535 steps
    // gives 0.00 dB.
    EXPECT_EQ(r.Name, "Const,[0.00][0.00][1000.00]");
    EXPECT_TRUE(t.Button3->Enabled());
    t.DrawPreview();
    EXPECT_FALSE(t.Clip->Visible()) << "a peak of 32767.5 stays within 32767 when truncated";
    // Same frequency and phase, so the peaks add up: 32767.5 + 32767.5 = 65535, far beyond 32767.
    FullScaleRow(t, 2, "1000");
    t.DrawPreview();
    EXPECT_TRUE(t.Clip->Visible());
    // Without row 1 the second row alone fits again.
    t.Enable[0]->SetChecked(false);
    EXPECT_TRUE(t.HarmonicRows[0].Name.empty());
    t.DrawPreview();
    EXPECT_FALSE(t.Clip->Visible());
}

TEST_F(CustomDefTest, RejectedFrequencyAndPhaseKeepTheRowsValues)
{
    TCustomDef& t = Open();
    FullScaleRow(t, 3, "2500");
    ASSERT_EQ(t.HarmonicRows[2].Frequency, 2500);
    // The bar runs opposite to the frequency: 2500 Hz puts it at 21500.
    EXPECT_EQ(t.FrequencyBar[2]->Position(), 24000 - 2500);
    // Each text stays in the edit, but the row keeps its last accepted value of 2500; 30000, for
    // one, is above the 24000 limit.
    for (const char* typed : {"-", "30000", "abc", "0.5"}) {
        t.FrequencyEdit[2]->SetText(typed);
        EXPECT_EQ(t.HarmonicRows[2].Frequency, 2500) << typed;
    }
    t.PhaseEdit[2]->SetText("45");
    EXPECT_EQ(t.HarmonicRows[2].Phase, 45);
    EXPECT_EQ(t.PhaseBar[2]->Position(), 45);
    t.PhaseEdit[2]->SetText("400");
    EXPECT_EQ(t.HarmonicRows[2].Phase, 45);
    // In radians the edit shows and takes radians; the row keeps degrees.
    t.DegRad->SetItemIndex(1);
    // 45 degrees is pi / 4, shown to three decimals.
    EXPECT_EQ(t.PhaseEdit[2]->Text(), "0.785");
    t.PhaseEdit[2]->SetText("3.14159265358979");
    EXPECT_NEAR(t.HarmonicRows[2].Phase, 180, 1e-9);
}

TEST_F(CustomDefTest, ApplyWritesTheEnabledRowsThenTheHarmonicsFromTwentyOne)
{
    // A function of 25 harmonics: the tool shows the first 20.
    for (int i = 0; i < 25; ++i) {
        WAVE[i].Clear();
        WAVE[i].Name = "old" + std::to_string(i);
        WAVE[i].Frequency = 100.0 * (i + 1);
        WAVE[i].AmplitudeInt = 1000;
    }
    window->RefreshHarmonicList();
    TCustomDef& t = Open();
    EXPECT_TRUE(t.Enable[19]->Checked());
    // 20 * log10(1000 / 65535) = -36.33 dB.
    EXPECT_EQ(t.HarmonicRows[0].Name, "Const,[-36.33][0.00][100.00]");  // renamed from its values
    // Keep rows 1, 2, 3 and 5.
    for (int i = 3; i < TCustomDef::Rows; ++i)
        if (i != 4)
            t.Enable[i]->SetChecked(false);
    t.FrequencyEdit[1]->SetText("250");
    t.Button1Click(nullptr);  // OK applies first
    EXPECT_EQ(t.ModalResult(), mrOk);
    // The four kept rows close up into indices 0 to 3, with row 2 changed to 250, and harmonics 21
    // to 25 follow at 4 to 8. So "old20" moves from WAVE[20] to WAVE[4], and keeps its name
    // because the tool shows no row for it.
    const double expected[] = {100, 250, 300, 500, 2100, 2200, 2300, 2400, 2500};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(WAVE[i].Frequency, expected[i]) << i;
    // The empty name after the ninth entry marks the end of the function; the old entries behind
    // it must not survive.
    EXPECT_TRUE(WAVE[9].Name.empty());
    EXPECT_EQ(WAVE[4].Name, "old20");
    ASSERT_EQ(window->ListBox1->Items()->Count(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(window->ListBox1->Items()->Strings(i), WAVE[i].Name);
    EXPECT_EQ(window->ListBox1->ItemIndex(), 8);
    EXPECT_TRUE(window->Button22->Enabled());
    // The copy used for playing must follow the table, or the output would go on with 200 Hz.
    EXPECT_EQ((*PlayingCustomFunction())[1].Frequency, 250);
}

TEST_F(CustomDefTest, CancelAfterAChangeAsksFirst)
{
    TCustomDef& t = Open();
    // Changing the preview zoom alone already counts as an unapplied change.
    t.Zoom->SetPosition(100);
    EXPECT_TRUE(t.Button3->Enabled());
    // The answer has to be queued before the click, because the box is shown and answered inside
    // that call.
    ScriptedDialogs().QueueButton(IDCANCEL);
    t.Button2Click(nullptr);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{" Waveform NOT applied, changes will be lost; Close anyway? "});
    // mrNone means the tool stays open after the refused close, so the second click can ask again.
    EXPECT_EQ(t.ModalResult(), mrNone);
    ScriptedDialogs().QueueButton(IDOK);
    t.Button2Click(nullptr);
    EXPECT_EQ(t.ModalResult(), mrCancel);
    EXPECT_EQ(window->PreviewZoom, 256) << "nothing applied";
}
