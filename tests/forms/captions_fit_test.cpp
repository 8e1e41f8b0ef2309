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

// Sets each caption on the named control of the window.
void SetCaptions(TForm* form, const std::vector<RunTimeCaption>& captions)
{
    for (const RunTimeCaption& c : captions) {
        auto* control = dynamic_cast<TControl*>(form->FindComponent(c.control));
        ASSERT_NE(control, nullptr) << c.control;
        control->SetCaption(c.caption);
    }
}

class CaptionsFit : public ::testing::Test {
protected:
    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
};

TEST_F(CaptionsFit, MainWindowAsDesignedAndAsItRuns)
{
    auto* form = new TForm1Layout(owner.get());
    // The layout is drawn with the class library's default face at 8 points
    // (11 pixels at 96 per inch), here Liberation Sans.
    const QFontInfo face(form->Widget()->font());
    EXPECT_EQ(face.family().toStdString(), "Liberation Sans");
    EXPECT_EQ(face.pixelSize(), 11);

    auto clipped = layout_checks::CaptionsThatDoNotFitOnAnyPage(form);
    EXPECT_TRUE(clipped.empty()) << clipped.size() << " clipped:\n" << ::testing::PrintToString(clipped);

    // The value captions in percent of full scale, and the other texts the
    // window sets while it runs.
    const std::vector<RunTimeCaption> running = {
        {"Label6", "Mean Value (%fs)"},   {"Label19", "TRms (%fs)"},         {"Label21", "Crest factor (%fs)"},
        {"Label22", "Peak (%fs)"},        {"Label23", "Peak to peak (%fs)"}, {"Label24", "Form factor (%fs)"},
        {"Label26", "Mean Value (%fs)"},  {"Label29", "TRms (%fs)"},         {"Label30", "Crest factor (%fs)"},
        {"Label34", "Peak (%fs)"},        {"Label36", "Peak to peak (%fs)"}, {"Label37", "Form factor (%fs)"},
        {"Label67", "Delta Th \u2030"},   {"Label13", "Delta Th \u2030"},    {"Button12", "Capture Scope"},
        {"OnButton", "Off"},              {"CUL", "-144.50 dB"},             {"CUR", "-144.50 dB"},
    };
    SetCaptions(form, running);
    clipped = layout_checks::CaptionsThatDoNotFitOnAnyPage(form);
    EXPECT_TRUE(clipped.empty()) << clipped.size() << " clipped:\n" << ::testing::PrintToString(clipped);
}

TEST_F(CaptionsFit, SettingsWindowAsDesignedAndAsItRuns)
{
    auto* form = new TSettingLayout(owner.get());
    // The settings window is designed for 7 points: 9 pixels.
    const QFontInfo face(form->Widget()->font());
    EXPECT_EQ(face.family().toStdString(), "Liberation Sans");
    EXPECT_EQ(face.pixelSize(), 9);

    auto clipped = layout_checks::CaptionsThatDoNotFitOnAnyPage(form);
    EXPECT_TRUE(clipped.empty()) << clipped.size() << " clipped:\n" << ::testing::PrintToString(clipped);

    const std::vector<RunTimeCaption> running = {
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
    };
    SetCaptions(form, running);
    clipped = layout_checks::CaptionsThatDoNotFitOnAnyPage(form);
    EXPECT_TRUE(clipped.empty()) << clipped.size() << " clipped:\n" << ::testing::PrintToString(clipped);
}

}  // namespace
