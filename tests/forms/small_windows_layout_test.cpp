// The small windows' layouts: their captions and controls, and geometry
// (inside the parent, no overlaps) for each.
#include <gtest/gtest.h>

#include <memory>

#include "forms/AboutLayout.h"
#include "forms/BoardSelectLayout.h"
#include "forms/ContinueLayout.h"
#include "forms/InfoLayout.h"
#include "forms/LayoutChecks.h"
#include "forms/MediaPlayerLayout.h"
#include "forms/PresentationLayout.h"
#include "forms/ProgressLayout.h"
#include "forms/RLCmeterLayout.h"

namespace {

// NewForm gets nullptr, so no other form owns the result; the unique_ptr deletes it at the end of
// the test.
template <class T>
std::unique_ptr<T> Build()
{
    return std::unique_ptr<T>(NewForm<T>(nullptr));
}

// The lookup is by component name at run time. An unknown name, or a component that is not a
// TControl, makes the cast give null, and the placeholder text then fails the comparison by name
// instead of crashing the test.
String CaptionOf(TForm* form, const char* name)
{
    auto* control = dynamic_cast<TControl*>(form->FindComponent(name));
    return control ? control->Caption() : String("<missing>");
}

struct Row {
    const char* name;
    const char* caption;
};

// EXPECT_EQ lets the loop go on after a mismatch, so one run reports each wrong caption with its
// form and control name.
void ExpectCaptions(TForm* form, std::initializer_list<Row> rows)
{
    for (const Row& r : rows)
        EXPECT_EQ(CaptionOf(form, r.name), r.caption) << form->Name() << "." << r.name;
}

// Both checks return descriptions of what is wrong. Comparing with an empty vector, rather than
// testing a size, prints the offending entries on failure. The allowed pairs reach the overlap
// check only.
void ExpectClean(TForm* form, const std::set<std::pair<std::string, std::string>>& allowed = {})
{
    EXPECT_EQ(layout_checks::OutsideParent(form), std::vector<std::string>{}) << form->Name();
    EXPECT_EQ(layout_checks::Overlaps(form, allowed), std::vector<std::string>{}) << form->Name();
}

// Controls are reached in two ways: ExpectCaptions finds them by component name, which also proves
// the name is registered with the form, and the other checks use the typed members.
TEST(SmallWindowLayouts, CaptionsAndControls)
{
    auto about = Build<TAboutBoxLayout>();
    ExpectCaptions(about.get(), {{"OKButton", "Close"}, {"Button1", ">>"}, {"ColorButton1", "Splash screen"}});
    EXPECT_EQ(about->Caption(), "About window");
    EXPECT_EQ(about->Width(), 307);
    EXPECT_TRUE(about->OKButton->Default());
    // The minimum is just below the built width of 307, so the constraint does not alter the size
    // the box opens with.
    EXPECT_EQ(about->Constraints()->MinWidth(), 305);

    auto info = Build<TInfoFormLayout>();
    EXPECT_EQ(info->Caption(), "Info window");
    ExpectCaptions(info.get(), {{"Button1", "OK"}});
    // Two columns under the titles "Option" and "Value"; the layout gives
    // the keys and leaves every value empty.
    EXPECT_EQ(info->List->TitleCaption(0), "Option");
    EXPECT_EQ(info->List->TitleCaption(1), "Value");
    // Fatal on a mismatch, because the lines below index up to 13 and need all 14 strings.
    ASSERT_EQ(info->List->StringsCount(), 14);
    EXPECT_EQ(info->List->Strings(0), "FFT points =");
    EXPECT_EQ(info->List->Strings(13), "Compensation=");
    // Value counts rows from 1 to 14, while Strings above counts from 0 to 13.
    for (int row = 1; row <= 14; ++row)
        EXPECT_EQ(info->List->Value(row), "") << row;
    // The key "Resolution" stands at both 3 and 12, so a lookup by key could not tell these rows
    // apart; they need their index.
    EXPECT_EQ(info->List->Keys(3), "Resolution");
    EXPECT_EQ(info->List->Keys(12), "Resolution");

    auto prompt = Build<TContinueFormLayout>();
    EXPECT_EQ(prompt->Caption(), "Korvelle alert");
    ExpectCaptions(prompt.get(), {{"Label1", "KL is waiting for detect SoundCard parameters. Continue?"},
                                  {"Button1", "Yes"},
                                  {"Button2", "Stop the process"}});

    auto board = Build<TSelBoardLayout>();
    EXPECT_EQ(board->Caption(), "Input device selection");
    ExpectCaptions(board.get(), {{"Label2", "Input device"}, {"Label3", "Output device"}, {"Button1", "Continue"}});
    // Only a fragment of the longer text is compared, and its two spaces after "detected" must
    // match exactly.
    EXPECT_NE(board->Label1->Caption().find("detected  more than one SoundCard"), String::npos);

    auto player = Build<TMPLwinLayout>();
    EXPECT_EQ(player->Caption(), "KL internal Media Player");
    ExpectCaptions(player.get(), {{"Panel1", "Test BETA media player -- Internal use"},
                                  {"Button1", "Save"},
                                  {"CheckBox1", "Stay on top"}});
    EXPECT_FALSE(player->Button1->Enabled());
    EXPECT_FALSE(player->ComboBox1->Enabled());
    EXPECT_EQ(player->ComboBox1->Text(), "*.mp3");
    EXPECT_EQ(player->ComboBox1->Items()->Count(), 5);

    auto progress = Build<TForm2Layout>();
    EXPECT_EQ(progress->Caption(), "Determining SounCard Sampling range....");
    EXPECT_EQ(progress->ProgressBar1->Max(), 250000);

    auto splash = Build<TPresentationLayout>();
    ExpectCaptions(splash.get(), {{"Label1", "Korvelle"}});
    EXPECT_FALSE(splash->ProgressBar1->Visible());
    EXPECT_FALSE(splash->QuickInfo->Visible());
}

TEST(SmallWindowLayouts, Geometry)
{
    // The box is built 307 wide, so without widening it the check would measure the narrow layout.
    // The other forms are checked at the size they are built with.
    auto about = Build<TAboutBoxLayout>();
    about->SetWidth(699);  // the wide box shows the notes panel
    ExpectClean(about.get());
    auto info = Build<TInfoFormLayout>();
    ExpectClean(info.get());
    auto prompt = Build<TContinueFormLayout>();
    ExpectClean(prompt.get());
    auto board = Build<TSelBoardLayout>();
    ExpectClean(board.get());
    auto player = Build<TMPLwinLayout>();
    ExpectClean(player.get());
    auto progress = Build<TForm2Layout>();
    ExpectClean(progress.get());
    auto splash = Build<TPresentationLayout>();
    ExpectClean(splash.get());
}

}  // namespace

// The small readouts inside the impedance meter's display, the capture's
// at its longest: each whole in its box, not drawn in the display's large
// font.
TEST(SmallWindowLayouts, ImpedanceMeterReadoutsFitTheirBoxes)
{
    auto meter = Build<TRLCmeterLayout>();
    // The caption must be set before the fit is measured, since the check works on the text the
    // control holds at that moment.
    meter->Capt->SetCaption("Capt. [23999.9][Pt=1000][Avg=100]");
    for (TControl* c : std::initializer_list<TControl*>{meter->Capt, meter->UC})
        c->SetVisible(true);
    // An empty list means that no caption under Panel1 is reported as too large for its control.
    EXPECT_EQ(layout_checks::CaptionsThatDoNotFit(meter->Panel1), std::vector<std::string>{});
}
