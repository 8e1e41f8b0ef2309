// The Custom Function tab's editing commands: the composed name, Add,
// Update, Delete, the list's click, the scale change and the boxes with
// their up-down partners.
#include "generator/GenFun.h"

#include "GeneratorTestSupport.h"
#include "generator/Custom.h"
#include "generator/HarmonicNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace generator_test;

namespace {

class CustomTabTest : public GeneratorWindowFixture {
protected:
    void SetUp() override
    {
        GeneratorWindowFixture::SetUp();
        GenHost.CaptureRateText = [] { return String("44100"); };
        ScriptedDialogs().Clear();
    }
    void TearDown() override
    {
        ScriptedDialogs().Clear();
        GeneratorWindowFixture::TearDown();
        ClearWaveTable();
    }
    // Types a constant harmonic of `db` dB at `frequency` Hz and adds it.
    void AddConstant(const char* db, const char* frequency)
    {
        TGenFun& g = *window;
        g.TypeOfAmp_->SetItemIndex(0);
        g.TypeOfAmp_Change(nullptr);
        g.Amplitude_->SetText(db);
        g.Phase_->SetText("0");
        g.Frequency_->SetText(frequency);
        g.HarmonicBoxExit(g.Frequency_);
        g.Button21Click(nullptr);
    }
    std::vector<std::string> ListRows() const
    {
        std::vector<std::string> rows;
        for (int i = 0; i < window->ListBox1->Items()->Count(); ++i)
            rows.push_back(window->ListBox1->Items()->Strings(i));
        return rows;
    }
};

}  // namespace

TEST_F(CustomTabTest, NamesInDbAndPercentAtSixteenBits)
{
    TGenFun& g = *window;
    ASSERT_EQ(g.FullScaleSteps, 65535);
    g.Amplitude_->SetText("0");
    g.Phase_->SetText("0");
    g.Frequency_->SetText("1000");
    g.ComposeHarmonicName();
    EXPECT_EQ(g.NameHarm->Caption(), "Const,[0.00][0][1000]");
    EXPECT_EQ(g.CustomAmplitude, 65535);
    EXPECT_TRUE(g.Button26->Enabled());

    // The percent scale: with no harmonic in the list the boxes start over.
    g.scale->SetItemIndex(harmonic_names::ScalePercent);
    EXPECT_EQ(g.Label38->Caption(), "Amplitude (%)");
    EXPECT_EQ(g.Amplitude_->Text(), "0.0");
    EXPECT_EQ(g.CustomAmplitude, 0);
    g.Amplitude_->SetText("100");
    g.Phase_->SetText("0");
    g.Frequency_->SetText("1000");
    g.ComposeHarmonicName();
    EXPECT_EQ(g.NameHarm->Caption(), "Const,[100.00%][0][1000]");

    // A modulated harmonic carries its envelope's boxes as typed.
    g.TypeOfAmp_->SetItemIndex(2);
    g.TypeOfAmp_Change(nullptr);
    EXPECT_TRUE(g.Frequency_Amp->Enabled());
    g.Phase_Amp->SetText("90");
    g.Frequency_Amp->SetText("5");
    g.PercMod->SetText("50");
    g.ComposeHarmonicName();
    EXPECT_EQ(g.NameHarm->Caption(), "Square,[100.00%][0][1000][90][5][50]");
    g.TypeOfAmp_->SetItemIndex(0);
    g.TypeOfAmp_Change(nullptr);
    EXPECT_FALSE(g.Frequency_Amp->Enabled());
    EXPECT_FALSE(g.UpDown7->Enabled());
}

TEST_F(CustomTabTest, AddStoresTheHarmonicAndRefusesDuplicatesAndTheHundredth)
{
    TGenFun& g = *window;
    AddConstant("-6", "1000");
    ASSERT_EQ(ListRows(), std::vector<std::string>{"Const,[-6.00][0][1000]"});
    // 65535 x 10^(-6/20) = 32845.305...
    EXPECT_EQ(WAVE[0].AmplitudeInt, 32845);
    EXPECT_NEAR(WAVE[0].Amplitude, -6, 1e-9);
    EXPECT_EQ(WAVE[0].Frequency, 1000);
    EXPECT_EQ(WAVE[0].PercModulation, 100);
    EXPECT_TRUE(g.Button22->Enabled());
    // The playing copy follows the table at once.
    ASSERT_NE(PlayingCustomFunction(), nullptr);
    EXPECT_EQ((*PlayingCustomFunction())[0].AmplitudeInt, 32845);

    // The same harmonic again is refused with its name.
    ScriptedDialogs().QueueButton(IDOK);
    g.Button21Click(nullptr);
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{"Harmonic Const,[-6.00][0][1000] already exist!"});
    EXPECT_EQ(g.ListBox1->Items()->Count(), 1);
    EXPECT_TRUE(WAVE[1].Name.empty());

    // A box that holds no number stops Add before anything changes.
    ScriptedDialogs().Clear();
    g.Phase_->SetText("12");
    g.ComposeHarmonicName();
    g.PercMod->SetText("x");  // its own check warns and falls back
    ScriptedDialogs().Clear();
    g.Button21Click(nullptr);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"'x' is not a valid floating point value"});
    EXPECT_TRUE(WAVE[1].Name.empty());
    EXPECT_EQ(g.ListBox1->Items()->Count(), 1);

    // 99 entries: the 100th Add says so.
    g.PercMod->SetText("100");
    for (int i = 1; i < WaveTableSize; ++i) {
        WAVE[i].Clear();
        WAVE[i].Name = "h" + std::to_string(i);
    }
    ScriptedDialogs().Clear();
    g.Frequency_->SetText("2000");
    g.ComposeHarmonicName();
    g.Button21Click(nullptr);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The MAXimum number of harmonics has been reached!"});
}

TEST_F(CustomTabTest, DeletingRowTwoOfFiveKeepsTheTableInListOrder)
{
    TGenFun& g = *window;
    const char* frequencies[5] = {"100", "200", "300", "400", "500"};
    for (const char* f : frequencies)
        AddConstant("-20", f);
    ASSERT_EQ(g.ListBox1->Items()->Count(), 5);
    g.Button22->SetEnabled(false);

    // No row chosen: nothing happens.
    g.ListBox1->SetItemIndex(-1);
    g.Button24Click(nullptr);
    EXPECT_EQ(g.ListBox1->Items()->Count(), 5);
    EXPECT_FALSE(g.Button22->Enabled());

    g.ListBox1->SetItemIndex(2);
    g.Button24Click(nullptr);
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"Const,[-20.00][0][100]", "Const,[-20.00][0][200]",
                                                    "Const,[-20.00][0][400]", "Const,[-20.00][0][500]"}));
    EXPECT_EQ(WAVE[2].Frequency, 400);
    EXPECT_EQ(WAVE[3].Frequency, 500);
    EXPECT_TRUE(WAVE[4].Name.empty());
    EXPECT_EQ(WAVE[4].Amplitude, -999);
    EXPECT_TRUE(g.Button22->Enabled());
    // Row 1 is selected and shown in the boxes.
    EXPECT_EQ(g.ListBox1->ItemIndex(), 1);
    EXPECT_EQ(g.Frequency_->Text(), "200");
    EXPECT_EQ(g.NameHarm->Caption(), "Const,[-20.00][0][200]");

    // Deleting down to nothing resets the boxes.
    while (g.ListBox1->Items()->Count() > 0) {
        g.ListBox1->SetItemIndex(0);
        g.Button24Click(nullptr);
    }
    EXPECT_TRUE(WAVE[0].Name.empty());
    EXPECT_EQ(g.Amplitude_->Text(), "-999");
    EXPECT_EQ(g.Frequency_->Text(), "1000.0");
    EXPECT_EQ(g.NameHarm->Caption(), "");
    EXPECT_EQ(g.TypeOfAmp_->ItemIndex(), 0);
}

TEST_F(CustomTabTest, UpdateNeedsASelectionAndRewritesItsRow)
{
    TGenFun& g = *window;
    AddConstant("-6", "1000");
    AddConstant("-12", "2000");
    g.ListBox1->SetItemIndex(-1);
    ScriptedDialogs().Clear();
    g.Button26Click(nullptr);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Select an item to modify!"});
    EXPECT_TRUE(g.Button26->Enabled());

    // Clicking row 0 loads it; a new frequency updates it in place.
    g.ListBox1->SetItemIndex(0);
    g.ListBox1Click(nullptr);
    EXPECT_EQ(g.Amplitude_->Text(), "-6.00");
    EXPECT_EQ(g.CustomAmplitude, 32845);  // the entry's own amplitude, not the box's rounding
    EXPECT_EQ(g.UpDown1->Position(), 50);  // 32845 / 65535 = 50.1 %
    EXPECT_EQ(g.UpDown3->Position(), 1000);
    g.Frequency_->SetText("1500");
    g.HarmonicBoxExit(g.Frequency_);
    g.Button26Click(nullptr);
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"Const,[-6.00][0][1500]", "Const,[-12.00][0][2000]"}));
    EXPECT_EQ(WAVE[0].Frequency, 1500);
    EXPECT_EQ(WAVE[0].AmplitudeInt, 32845);
    EXPECT_EQ(g.ListBox1->ItemIndex(), 0);
    EXPECT_FALSE(g.Button26->Enabled());
    EXPECT_EQ((*PlayingCustomFunction())[0].Frequency, 1500);
}

TEST_F(CustomTabTest, ScaleChangeRenamesEveryEntryAndSelectsTheLast)
{
    TGenFun& g = *window;
    AddConstant("0", "1000");
    AddConstant("-6", "2000");
    AddConstant("-20", "3000");
    g.scale->SetItemIndex(harmonic_names::ScalePercent);
    // 65535, 32845 and 6553 steps of 65535.
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"Const,[100.00%][0.00][1000.00]", "Const,[50.12%][0.00][2000.00]",
                                                    "Const,[10.00%][0.00][3000.00]"}));
    EXPECT_EQ(WAVE[1].Name, "Const,[50.12%][0.00][2000.00]");
    EXPECT_EQ(g.ListBox1->ItemIndex(), 2);
    EXPECT_EQ(g.Frequency_->Text(), "3000");
    // The stored amplitudes keep the scale they were entered in.
    EXPECT_NEAR(WAVE[1].Amplitude, -6, 1e-9);
}

TEST_F(CustomTabTest, BoxesFallBackAndLeaveWholeNumbersInTheirRange)
{
    TGenFun& g = *window;
    struct Case {
        TEdit* box;
        const char* typed;
        const char* left;         // the text after leaving the box
        const char* warning;      // "" when none
    };
    const Case cases[] = {
        {g.Frequency_, "30000", "1000", "Value out range; maximum value allowed= 22050.0000."},
        {g.Frequency_, "15000", "15000", ""},
        {g.Frequency_, "0.5", "0", ""},
        {g.Frequency_Amp, "0", "1", ""},
        {g.Phase_, "400", "0", "Value out range; maximum value allowed= 360.0000."},
        {g.PercMod, "37.9", "37", ""},
    };
    for (const Case& c : cases) {
        ScriptedDialogs().Clear();
        c.box->SetText(c.typed);
        g.HarmonicBoxExit(c.box);
        EXPECT_EQ(c.box->Text(), c.left) << c.typed;
        const std::vector<std::string> expected =
            std::string(c.warning).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning};
        EXPECT_EQ(BoxTexts(), expected) << c.typed;
    }
    // The amplitude's up-down sets full-scale percent.
    g.UpDown1->SetPosition(25);
    g.HarmonicUpDownClick(g.UpDown1, btNext);
    EXPECT_NEAR(g.CustomAmplitude, 65535 * 0.25, 1e-9);
    EXPECT_EQ(g.Amplitude_->Text(), "-12.04");  // 20 log10(0.25)
}
