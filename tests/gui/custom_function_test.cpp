// The generator's Custom Function tab and the custom waveform tool on a real
// X server: a function of three harmonics typed and added on the tab, every
// caption whole, and the tool's preview drawn in lime on black.
// With KORVELLE_SHOT_DIR set, the windows' pictures are saved there.
#include <QDir>

#include "generator/Custom.h"
#include "generator/CustomDef.h"
#include "generator/GenFun.h"
#include "gui/GuiFixture.h"

namespace {

class CustomFunctionOnX11 : public GuiFixture {
protected:
    static void Save(QWidget* w, const char* name)
    {
        if (const char* dir = std::getenv("KORVELLE_SHOT_DIR"))
            w->grab().save(QDir(dir).filePath(name));
    }
};

TEST_F(CustomFunctionOnX11, ThreeHarmonicsAddedOnTheTabAndShownInTheTool)
{
    ShowMainWindow();
    ASSERT_NE(GenFun, nullptr);
    TGenFun& g = *GenFun;
    g.Show();
    g.PageControl1->SetActivePage(g.TabCustom);
    QWindow* handle = g.Widget()->window()->windowHandle();
    ASSERT_TRUE(ServeUntil([handle] { return handle && handle->isExposed(); }));
    Settle();

    struct Harmonic {
        const char* db;
        const char* frequency;
        const char* name;
    };
    const Harmonic harmonics[3] = {{"-6", "1000", "Const,[-6.00][0][1000]"},
                                   {"-12", "2000", "Const,[-12.00][0][2000]"},
                                   {"-20", "3000", "Const,[-20.00][0][3000]"}};
    for (const Harmonic& h : harmonics) {
        g.Amplitude_->SetText(h.db);
        g.Frequency_->SetText(h.frequency);
        g.HarmonicBoxExit(g.Frequency_);
        g.Button21Click(g.Button21);
        Settle();
    }
    ASSERT_EQ(g.ListBox1->Items()->Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(g.ListBox1->Items()->Strings(i), harmonics[i].name);
    EXPECT_TRUE(g.Button22->Enabled());
    gui_checks::ExpectCaptionsFit(g.TabCustom->Widget());
    Save(g.Widget()->window(), "generator-custom-tab.png");

    // The tool opens on the three harmonics and draws them.
    std::unique_ptr<TCustomDef> tool(NewForm<TCustomDef>(&g));
    tool->Show();
    QWindow* toolHandle = tool->Widget()->window()->windowHandle();
    ASSERT_TRUE(ServeUntil([toolHandle] { return toolHandle && toolHandle->isExposed(); }));
    tool->WavePaint->Paint();
    Settle();
    EXPECT_TRUE(tool->Enable[2]->Checked());
    EXPECT_FALSE(tool->Enable[3]->Checked());
    EXPECT_FALSE(tool->Clip->Visible());
    const QImage preview = Grab(tool->WavePaint);
    int lime = 0, black = 0;
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x) {
            const QRgb p = preview.pixel(x, y);
            lime += p == qRgb(0, 255, 0);
            black += p == qRgb(0, 0, 0);
        }
    EXPECT_GT(lime, preview.width()) << "the waveform crosses the preview";
    EXPECT_GT(black, preview.width() * preview.height() / 2);
    gui_checks::ExpectCaptionsFit(tool->PageControl1->Widget());
    Save(tool->Widget()->window(), "custom-waveform-tool.png");
    tool->Hide();
    tool.reset();
    g.Hide();
}

}  // namespace
