// The schematic window: its menu, its picture, and its life as the settings
// window's "Sch." box opens and closes it.
#include "impedance/Schema.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <memory>

#include "forms/LayoutChecks.h"
#include "settings/Settings.h"
#include "support/EventWait.h"
#include "support/ScriptedDialogs.h"
#include "vcl/StdCtrls.h"

namespace {

// A bare form and one check box stand in for the settings window. Tick() sets the box, whose
// handler passes the state to ShowSchematic; the open window is then reached through the global
// Circuito, which is null again once it has closed. Closing from the window's side runs the
// callback, which clears the box.
class SchemaTest : public testing::Test {
protected:
    void SetUp() override
    {
        owner = std::make_unique<TForm>(nullptr);
        box = new TCheckBox(owner.get());
        box->SetParent(owner.get());
    }
    void TearDown() override
    {
        // The form owns the box, so this ends both and leaves box dangling. The wait comes after
        // it because a closed window is released later, not inside its close.
        owner.reset();
        WaitFor([] { return true; });
    }
    // The box's handler, as the settings window runs it.
    void Tick(bool checked)
    {
        // Installed before SetChecked, since that call is what fires it. It reads the box rather
        // than the argument, because it stays in place after Tick returns and runs again when the
        // callback clears the box.
        box->OnClick = [this](TObject*) {
            ShowSchematic(box->Checked(), owner.get(), [this] { box->SetChecked(false); });
        };
        box->SetChecked(checked);
    }
    std::unique_ptr<TForm> owner;
    TCheckBox* box = nullptr;
};

TEST_F(SchemaTest, WindowAsDesigned)
{
    Tick(true);
    ASSERT_NE(Circuito, nullptr);
    EXPECT_EQ(Circuito->Caption(), "Schematics");
    EXPECT_EQ(Circuito->ClientWidth(), 749);
    EXPECT_EQ(Circuito->ClientHeight(), 575);
    EXPECT_EQ(Circuito->FormStyle(), fsStayOnTop);
    // The whole set is compared, so a maximize button added by mistake fails here too.
    EXPECT_EQ(Circuito->BorderIcons(), TBorderIcons(biSystemMenu | biMinimize));
    EXPECT_EQ(Circuito->F1->Caption(), "File");
    EXPECT_EQ(Circuito->Print1->Caption(), "Print");
    EXPECT_EQ(Circuito->Close1->Caption(), "Close");
    EXPECT_TRUE(layout_checks::CaptionsThatDoNotFitOnAnyPage(Circuito).empty());
    Tick(false);
}

TEST_F(SchemaTest, PrintOnlySaysNotYetImplemented)
{
    Tick(true);
    ASSERT_NE(Circuito, nullptr);
    Circuito->Print1->Click();
    ASSERT_EQ(ScriptedDialogs().Records().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Records()[0].text, "Not yet implemented");
    EXPECT_NE(Circuito, nullptr);
    Tick(false);
}

TEST_F(SchemaTest, CloseClearsTheBoxAndAFreshWindowOpensNext)
{
    Tick(true);
    // Kept because Circuito is null right after the close, while the object itself lives on until
    // its deferred release. Past the wait below this pointer must not be used.
    TCircuito* first = Circuito;
    ASSERT_NE(first, nullptr);
    bool destroyed = false;
    first->OnDestroy = [&destroyed](TObject*) { destroyed = true; };
    first->Close1->Click();
    EXPECT_EQ(Circuito, nullptr);
    EXPECT_FALSE(box->Checked());
    EXPECT_TRUE(WaitFor([&] { return destroyed; }));  // released after its close

    Tick(true);
    ASSERT_NE(Circuito, nullptr);
    TCircuito* second = Circuito;
    second->OnDestroy = [&destroyed](TObject*) { destroyed = true; };
    // Still true from the first window; without this the last wait would pass at once and prove
    // nothing.
    destroyed = false;
    // Clearing the box closes it the same way.
    Tick(false);
    EXPECT_EQ(Circuito, nullptr);
    EXPECT_TRUE(WaitFor([&] { return destroyed; }));
}

TEST_F(SchemaTest, SystemCloseClearsTheSettingsBox)
{
    auto settingsOwner = std::make_unique<TForm>(nullptr);
    TSetting* settings = NewForm<TSetting>(settingsOwner.get());
    settings->CheckBox20->SetChecked(true);
    ASSERT_NE(Circuito, nullptr);
    Circuito->Close();
    EXPECT_EQ(Circuito, nullptr);
    EXPECT_FALSE(settings->CheckBox20->Checked());
    settings->CheckBox20->SetChecked(true);
    ASSERT_NE(Circuito, nullptr);
    settings->CheckBox20->SetChecked(false);
    EXPECT_EQ(Circuito, nullptr);
    // Gives the second window's deferred release a chance to run before settingsOwner goes out of
    // scope.
    WaitFor([] { return true; });
}

TEST_F(SchemaTest, PictureHasTheCircuitInBlackOnWhite)
{
    TBitmap bitmap;
    bitmap.SetSize(749, 575);
    DrawSchematic(*bitmap.Canvas(), 749, 575);
    int black = 0, white = 0;
    for (int y = 0; y < 575; ++y)
        for (int x = 0; x < 749; ++x) {
            const TColor c = bitmap.Canvas()->Pixels(x, y);
            black += c == clBlack;
            white += c == clWhite;
        }
    EXPECT_GT(black, 3000);
    // 749 * 575 is 430675 pixels, so more than 344540 must be pure white. Blended edge pixels
    // count as neither colour, which is why both checks are lower bounds.
    EXPECT_GT(white, 749 * 575 * 8 / 10);
}

// Writes the window as shown for a person to look at, when asked.
TEST_F(SchemaTest, PictureForALook)
{
    const char* folder = std::getenv("KORVELLE_SCHEMA_SHOTS");
    if (!folder)
        GTEST_SKIP() << "set KORVELLE_SCHEMA_SHOTS to a folder to write the picture";
    Tick(true);
    ASSERT_NE(Circuito, nullptr);
    // Handles the pending show and layout events before the window is grabbed.
    QCoreApplication::processEvents();
    Circuito->Widget()->grab().save(QString(folder) + "/schema_window.png");
    Tick(false);
}

}  // namespace
