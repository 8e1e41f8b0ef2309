// The full D/A display: the sin(x)/x tables, the interpolation, the hand-off
// between the scope drawing and the channel's worker, and a view rebuilt
// while its table is being built.
#include "mainwindow/DAprecompute.h"

#include "CaptureFixture.h"
#include "engine/Fft.h"
#include "engine/Global_var.h"
#include "mainwindow/ViewWave.h"
#include "mainwindow/WinScope.h"
#include "settings/Settings.h"
#include "support/Repeats.h"
#include "support/ScriptedDialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "win/Dialogs.h"
#include "win/GuiThread.h"
#include "win/MemoryBudget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr int kFrame = 2048;

struct DaFixture : ::testing::Test {
    TForm form{nullptr};
    TPaintBox* spectrum = nullptr;
    TPaintBox* scope = nullptr;
    std::unique_ptr<Fft> engine;

    void SetUp() override
    {
        MaxSampleValue = 32767;
        form.SetClientWidth(1000);
        form.SetClientHeight(600);
        spectrum = Box(0, 0, 512, 100);
        scope = Box(0, 100, 200, 150);
        engine = std::make_unique<Fft>(kFrame, 48000, kFrame, 0, 1, 0, 1000.0f, 2000.0f, nullptr);
        PreTaskA = new TDAprecompute(true);
    }
    void TearDown() override
    {
        delete PreTaskA;
        PreTaskA = nullptr;
        memory_budget::SetLimit(0);
    }
    TPaintBox* Box(int left, int top, int w, int h)
    {
        auto* box = new TPaintBox(&form);
        box->SetParent(&form);
        box->SetBounds(left, top, w, h);
        return box;
    }
    std::unique_ptr<ViewWave> MakeView()
    {
        auto view = std::make_unique<ViewWave>(scope, 0, kFrame, 150, 200, 0, spectrum, kFrame, 10, 8, 1);
        view->SetVerticalScale(32767.0 / 150);
        view->SetZoomA(1);
        view->SetFullDaA(true);
        return view;
    }
    static bool WaitReady()
    {
        return gui::ServeUntil([] { return PreTaskA->Ready(); },
                               std::chrono::steady_clock::now() + std::chrono::seconds(60));
    }
    void FillSine(double period)
    {
        for (int i = 0; i < kFrame; ++i)
            engine->IntBlock[i] = std::int32_t(9000 * std::sin(2 * std::numbers::pi * i / period));
    }
};

TEST_F(DaFixture, TableShapeAndUnitImpulsesAtFactorOne)
{
    auto table = BuildSincTable(600, 4096, 4, 48000);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->delayLength, 600);
    EXPECT_EQ(table->rowCount, 1201);
    EXPECT_EQ(table->rows.size(), 1201u);

    auto unit = BuildSincTable(100, kFrame, 1, 48000);
    ASSERT_TRUE(unit);
    for (int k = 0; k < 100; ++k) {
        const float* row = unit->rows[std::size_t(k + 100 + 1)];
        for (int j = 0; j < 200; ++j)
            EXPECT_NEAR(row[j], j == k + 100 ? 1.0f : 0.0f, 1e-5f) << "k " << k << " j " << j;
    }
}

TEST_F(DaFixture, InterpolationAtFactorOneIsTheIdentity)
{
    auto view = MakeView();
    FillSine(37.0);
    std::vector<std::int32_t> before(engine->IntBlock, engine->IntBlock + kFrame);
    auto table = BuildSincTable(200, kFrame, 1, 48000);
    const int position = 300;
    view->InterpolateDa(engine.get(), 200, position, 1, 1, table->rows.data(), table->delay.get(), table->delayLength);
    for (int k = 0; k < 200; ++k)
        EXPECT_NEAR(engine->IntBlock[position + 1 + k], before[std::size_t(position + 1 + k)], 1) << k;
    // The delay line now holds the samples before the stretch.
    for (int j = 0; j < 200; ++j)
        EXPECT_EQ(table->delay[std::size_t(j)], before[std::size_t(position + 1 - 200 + j)]);
}

TEST_F(DaFixture, HandOffBuildsInTheBackgroundThenInterpolates)
{
    auto view = MakeView();
    FillSine(50.0);
    view->DrawScopeA(engine.get(), 0, -4);
    // The first widened picture asks for a table and draws the plain trace.
    EXPECT_EQ(view->scopeTraceA.points[1].x, 4);
    ASSERT_TRUE(WaitReady());
    view->DrawScopeA(engine.get(), 0, -4);
    ASSERT_NE(view->sincTableA, nullptr);
    EXPECT_EQ(view->sincRowCountA, 401);
    EXPECT_EQ(view->sincDelayLengthA, 200);
    EXPECT_EQ(view->scopeTraceA.points[1].x, 1);  // one value per pixel now

    // Clearing the box frees the table at once; the plain trace returns.
    view->FreeDaTableA();
    view->SetFullDaA(false);
    EXPECT_EQ(view->sincTableA, nullptr);
    view->DrawScopeA(engine.get(), 0, -4);
    EXPECT_EQ(view->scopeTraceA.points[1].x, 4);
}

TEST_F(DaFixture, OutOfMemoryIsReportedOnceOnTheGuiThread)
{
    auto view = MakeView();
    ScriptedDialogs().QueueButton(IDOK);
    memory_budget::SetLimit(1024);
    view->DrawScopeA(engine.get(), 0, -4);
    ASSERT_TRUE(WaitReady());
    view->DrawScopeA(engine.get(), 0, -4);
    view->DrawScopeA(engine.get(), 0, -4);
    // The drawing runs inside the per-block pass: the box comes after it,
    // from the event loop.
    EXPECT_TRUE(ScriptedDialogs().Records().empty());
    Application->ProcessMessages();
    const auto records = ScriptedDialogs().Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "Cannot allocate memory for FULL D/A conversion.");
    EXPECT_EQ(records[0].caption, "Korvelle");
    EXPECT_EQ(view->sincTableA, nullptr);
    EXPECT_EQ(view->scopeTraceA.points[1].x, 4);
}

TEST_F(DaFixture, RebuildingTheViewWhileATableIsBuilt)
{
    // A view freed while its table is being built: the build is abandoned
    // or its table dropped, never handed to the next view.
    FillSine(50.0);
    for (int round = 0; round < Repeats(1000); ++round) {
        auto view = MakeView();
        view->DrawScopeA(engine.get(), round % 7, -2 - round % 3);
        if (round % 100 == 0) {
            ASSERT_TRUE(WaitReady());
        }
    }
    ASSERT_TRUE(WaitReady());
    auto view = MakeView();
    view->DrawScopeA(engine.get(), 0, -4);
    ASSERT_TRUE(WaitReady());
    view->DrawScopeA(engine.get(), 0, -4);
    ASSERT_NE(view->daTableA, nullptr);
    EXPECT_EQ(view->daTableA->factor, 4);
    EXPECT_EQ(view->scopeTraceA.points[1].x, 1);
}

// --- capture restarts on the real main window ------------------------------------------

using DaCapture = CaptureFixture;

TEST_F(DaCapture, BoxesWaitForCaptureMirrorAndFreeAtOnce)
{
    TForm1* f = Form1;
    ViewWave* view = f->Renderer;
    ASSERT_NE(view, nullptr);
    ASSERT_NE(WScope, nullptr);
    f->ChannelMode = 2;  // both traces are drawn
    f->TimeDivisionA = -4;
    f->TimeDivisionB = -4;
    struct Channel {
        const char* name;
        TCheckBox* box;
        TCheckBox* settingTwin;
        TCheckBox* detachedTwin;
        bool* fullDa;
        TDAprecompute* worker;
        std::shared_ptr<ViewWave::DaTable>* table;
        float*** rows;
        bool* stale;
        const TPolyLine* trace;
    };
    const Channel channels[] = {
        {"A", f->DAchA, Setting->DAchA, WScope->CheckBox2, &f->FullDaA, PreTaskA, &view->daTableA, &view->sincTableA,
         &view->sincStaleA, &view->scopeTraceA},
        {"B", f->DAchB, Setting->DAchB, WScope->CheckBox1, &f->FullDaB, PreTaskB, &view->daTableB, &view->sincTableB,
         &view->sincStaleB, &view->scopeTraceB},
    };
    for (const Channel& c : channels) {
        SCOPED_TRACE(c.name);
        // Ticked while stopped: the box is mirrored and the scope redrawn,
        // but no table is built before capture runs.
        c.box->SetChecked(true);
        EXPECT_TRUE(*c.fullDa);
        EXPECT_TRUE(c.settingTwin->Checked());
        EXPECT_TRUE(c.detachedTwin->Checked());
        EXPECT_TRUE(*c.stale);
        EXPECT_TRUE(c.worker->Ready());
        EXPECT_EQ(*c.table, nullptr);
        EXPECT_EQ(c.trace->points[1].x, 4);  // the plain widened trace

        // Cleared: the table the view holds goes at once.
        *c.table = BuildSincTable(100, kFrame, 4, 48000);
        *c.rows = (*c.table)->rows.data();
        const std::weak_ptr<ViewWave::DaTable> held = *c.table;
        c.box->SetChecked(false);
        EXPECT_TRUE(held.expired());
        EXPECT_EQ(*c.rows, nullptr);
        EXPECT_FALSE(*c.fullDa);
        EXPECT_FALSE(c.settingTwin->Checked());
        EXPECT_FALSE(c.detachedTwin->Checked());
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(DaCapture, RestartingCaptureWhileATableIsBuilt)
{
    // Channel A widened 4 times with its D/A box ticked: the first picture of
    // every new renderer asks the worker for a table, and the next start
    // frees that renderer while the worker is usually still building.
    Form1->ChannelMode = 0;
    for (int i = 0; i < 4; ++i)
        Form1->TIMEDLClick(Form1->TIMEDL, btPrev);
    ASSERT_EQ(Form1->TimeDivisionA, -4);
    Form1->DAchA->SetChecked(true);
    int buildsInterrupted = 0;
    for (int round = 0; round < Repeats(1000); ++round) {
        Press();
        ASSERT_TRUE(Form1->Capturing) << round;
        const std::uint64_t before = Blocks();
        Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints));
        ASSERT_TRUE(ServeUntil([&] { return Blocks() > before; })) << round;
        Press();
        ASSERT_FALSE(Form1->Capturing) << round;
        buildsInterrupted += PreTaskA->Ready() ? 0 : 1;
    }
    EXPECT_GT(buildsInterrupted, 0);

    // The last renderer gets a table of its own and draws from it.
    Press();
    ASSERT_TRUE(Form1->Capturing);
    ViewWave* view = Form1->Renderer;
    for (int block = 0; block < 100 && !view->daTableA; ++block) {
        ASSERT_TRUE(ServeUntil([] { return PreTaskA->Ready(); }));
        const std::uint64_t before = Blocks();
        Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints));
        ASSERT_TRUE(ServeUntil([&] { return Blocks() > before; }));
    }
    ASSERT_NE(view->daTableA, nullptr);
    EXPECT_EQ(view->daTableA->factor, 4);
    EXPECT_EQ(view->daTableA->stretch, view->scopeWidth);
    EXPECT_EQ(view->scopeTraceA.points[1].x, 1);  // one interpolated value per pixel
    Press();
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
