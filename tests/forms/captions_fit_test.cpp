// Every caption of the main and settings windows fits its control in the
// font the platform draws with: the class library's faces are mapped to
// metric-compatible ones, and what still would not fit is laid out wider.
// Also the captions the windows give their controls while they run, at
// their longest.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "forms/Form1Layout.h"
#include "forms/LayoutChecks.h"
#include "forms/SettingLayout.h"

namespace {

struct RunTimeCaption {
    const char* control;
    const char* caption;
};

// The window is drawn in Liberation Sans at its designed size in pixels;
// every caption fits as designed, and again with the captions the window
// sets while it runs.
void ExpectEveryCaptionFits(TForm* form, int pixelSize, const std::vector<RunTimeCaption>& running)
{
    const QFontInfo face(form->Widget()->font());
    EXPECT_EQ(face.family().toStdString(), "Liberation Sans");
    EXPECT_EQ(face.pixelSize(), pixelSize);

    auto clipped = layout_checks::CaptionsThatDoNotFitOnAnyPage(form);
    EXPECT_TRUE(clipped.empty()) << clipped.size() << " clipped as designed:\n" << ::testing::PrintToString(clipped);

    for (const RunTimeCaption& c : running) {
        auto* control = dynamic_cast<TControl*>(form->FindComponent(c.control));
        ASSERT_NE(control, nullptr) << c.control;
        control->SetCaption(c.caption);
    }
    clipped = layout_checks::CaptionsThatDoNotFitOnAnyPage(form);
    EXPECT_TRUE(clipped.empty()) << clipped.size() << " clipped running:\n" << ::testing::PrintToString(clipped);
}

class CaptionsFit : public ::testing::Test {
protected:
    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
};

// The class library's default face at 8 points: 11 pixels at 96 per inch.
// The running captions: the values in percent of full scale, and the other
// texts the window sets.
TEST_F(CaptionsFit, MainWindowAsDesignedAndAsItRuns)
{
    ExpectEveryCaptionFits(
        new TForm1Layout(owner.get()), 11,
        {
            {"Label6", "Mean Value (%fs)"},  {"Label19", "TRms (%fs)"},         {"Label21", "Crest factor (%fs)"},
            {"Label22", "Peak (%fs)"},       {"Label23", "Peak to peak (%fs)"}, {"Label24", "Form factor (%fs)"},
            {"Label26", "Mean Value (%fs)"}, {"Label29", "TRms (%fs)"},         {"Label30", "Crest factor (%fs)"},
            {"Label34", "Peak (%fs)"},       {"Label36", "Peak to peak (%fs)"}, {"Label37", "Form factor (%fs)"},
            {"Label67", "Delta Th \u2030"},  {"Label13", "Delta Th \u2030"},    {"Button12", "Capture Scope"},
            {"OnButton", "Off"},             {"CUL", "-144.50 dB"},             {"CUR", "-144.50 dB"},
        });
}

// The settings window is designed for 7 points: 9 pixels.
TEST_F(CaptionsFit, SettingsWindowAsDesignedAndAsItRuns)
{
    ExpectEveryCaptionFits(new TSettingLayout(owner.get()), 9,
                           {
                               {"Label96", "Mean(%fs)"},
                               {"Label97", "Mean(%fs)"},
                               {"Label105", "Dev(%fs)"},
                               {"Label106", "Dev(%fs)"},
                               {"Button14", "Stop capture scope"},
                               {"Label25", "DbZoom"},
                               {"Label37", "consecutive samples (9999.900000 mS)"},
                               {"Label14", "Buffer(s) (mS=14860.16 )"},
                               {"Label42", "0..192000 Hz"},
                               {"Label101", "Step=192000.00"},
                               {"Label53", "True start(Hz) : 192000.00"},
                               {"Label54", "True stop(Hz) : 192000.00"},
                               {"Label69", "True step(Hz) : 192000.00"},
                           });
}

}  // namespace
