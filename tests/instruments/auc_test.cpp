// The type-A uncertainty window: its store, statistics, histogram, edits
// and commands. Expected numbers come from numpy (long double) or by hand.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>

#include <cmath>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "forms/LayoutChecks.h"
#include "instruments/AUC.h"
#include "instruments/TaskAUC.h"
#include "settings/ConfigRecords.h"
#include "settings/HelpRequest.h"
#include "support/ScriptedDialogs.h"
#include "vcl/Color.h"
#include "vcl/SysUtils.h"

namespace {

// Copies the x positions out of the series, so a whole drawing can be compared in one EXPECT_EQ.
std::vector<double> Xs(const TChartSeries* s)
{
    return std::vector<double>(s->XValues(), s->XValues() + s->Count());
}

// The heights are a copy too: a test can keep them, let the chart be redrawn or reloaded, and
// compare afterwards.
std::vector<double> Ys(const TChartSeries* s)
{
    return std::vector<double>(s->YValues(), s->YValues() + s->Count());
}

// Gives each test a window of its own, filled directly through StoreValue and Statistics() in
// place of the measuring thread, so every step runs at a known moment.
class Window : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The dialog script is shared by the tests; without clearing it, Boxes() would also return
        // what an earlier test had shown.
        ScriptedDialogs().Clear();
        w.reset(NewForm<TAuncertainty>(nullptr));
    }

    // Values go in one by one, as a source delivers them. While "Pause" is checked the window
    // drops them, so a push need not raise Count.
    void Push(std::initializer_list<extended> values)
    {
        for (extended v : values)
            w->StoreValue(v);
    }

    // What the thread's cycle does for the readouts.
    void Statistics() { w->ComputeStatistics(w->TakeSnapshot()); }

    // Types a text into an edit and presses Enter.
    static void Enter(TEdit* edit, const std::string& text)
    {
        edit->SetText(text);
        // The handler takes the key by reference and may set it to 0 to swallow it, hence a
        // variable. 13 is Enter, which commits the text; SetText alone only marks the field as
        // changed.
        char key = 13;
        edit->OnKeyPress(edit, key);
    }

    // Texts of all dialogs since the last Clear(), in the order they appeared. A file dialog
    // counts as an entry too, so a message that follows one is at index 1.
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const auto& r : ScriptedDialogs().Records())
            texts.push_back(r.text);
        return texts;
    }

    std::unique_ptr<TAuncertainty> w;
};

TEST_F(Window, StartsFromTheSettingsRecordWithAnEmptyStore)
{
    EXPECT_EQ(w->Caption(), "A-uncertainty estimator");
    EXPECT_EQ(w->ClientWidth(), 552);
    EXPECT_EQ(w->ClientHeight(), 459);
    EXPECT_EQ(w->Count, 0);
    EXPECT_EQ(w->NumInt, UncertaintySettings.NumInt);
    EXPECT_EQ(w->MinValue, UncertaintySettings.Min);
    EXPECT_EQ(w->MaxValue, UncertaintySettings.Max);
    EXPECT_EQ(w->Coverage, UncertaintySettings.Coverage);
    EXPECT_EQ(w->RefreshPeriodValue(), UncertaintySettings.NumPointRefresh);
    EXPECT_EQ(w->AutoRange(), UncertaintySettings.Auto);
    EXPECT_EQ(w->Edit1->Text(), IntToStr(UncertaintySettings.NumInt));
    EXPECT_EQ(w->GroupBox1->Caption(), "Measure = 0");
    EXPECT_EQ(w->UnitText, "Unit");
    EXPECT_EQ(w->Digits, 2);
    for (TEdit* e : {w->Edit1, w->Edit2, w->Edit3, w->Edit4})
        EXPECT_EQ(e->Color(), clWindow) << e->Name();
    // Compared with an empty list instead of calling empty(), so that a failure prints the entries
    // found.
    EXPECT_EQ(layout_checks::OutsideParent(w.get()), std::vector<std::string>{});
    EXPECT_EQ(layout_checks::Overlaps(w.get()), std::vector<std::string>{});
}

TEST_F(Window, TwoValuesGiveTheReadoutsOfTheFormat)
{
    w->SetDigitsAndUnit(2, "Unit");
    w->OnMean->SetChecked(true);
    // Mean 2; the deviations -1 and 1 give sqrt(2 / (2 - 1)) = 1.414, and divided by sqrt(2) an
    // uncertainty of 1.000. Against the mean these are 70.711% and 50%. The coverage factor 2 from
    // the settings makes the expanded value 2.000. The mean has the two digits set above, the
    // spread one more.
    Push({1, 3});
    Statistics();
    EXPECT_EQ(w->Label2->Caption(), "2.00 Unit");
    EXPECT_EQ(w->Label3->Caption(), "1.414 Unit [70.711%]");
    EXPECT_EQ(w->Label4->Caption(), "1.000 [50.000%]");
    EXPECT_EQ(w->Label6->Caption(), "2.00  ± 2.000 Unit");
    EXPECT_EQ(w->GroupBox1->Caption(), "Measure = 2");

    // Without "% on mean" the spread is relative to the range (here 0..10).
    w->OnMean->SetChecked(false);
    w->MinValue = 0;
    w->MaxValue = 10;
    Statistics();
    // The same spread over a range of 10: 1.414 / 10 = 14.142%, and below 1.000 / 10 = 10%.
    EXPECT_EQ(w->Label3->Caption(), "1.414 Unit [14.142%]");
    EXPECT_EQ(w->Label4->Caption(), "1.000 [10.000%]");
    // An empty range gives relative values of 0.
    w->MaxValue = 0;
    Statistics();
    EXPECT_EQ(w->Label4->Caption(), "1.000 [0.000%]");
}

TEST_F(Window, ASingleValueChangesNoReadoutAndAZeroMeanReads999999)
{
    // One value has no sample deviation, since the divisor n - 1 is 0. The readouts therefore keep
    // their earlier text, the count in the group box included.
    Push({5});
    Statistics();
    EXPECT_EQ(w->Label2->Caption(), "Mean =");
    EXPECT_EQ(w->GroupBox1->Caption(), "Measure = 0");

    w->ResetStatistics();
    w->OnMean->SetChecked(true);
    // The mean is 0 while the spread is sqrt(8 / 1) = 2.828, so a share of the mean cannot be
    // formed; the fixed figure 999999 stands in its place.
    Push({-2, 2});
    Statistics();
    EXPECT_EQ(w->Label3->Caption(), "2.828 Unit [999999.000%]");
    EXPECT_EQ(w->Label4->Caption(), "2.000 [999999.000%]");
}

TEST_F(Window, CoverageFactorScalesTheExpandedUncertaintyOnly)
{
    // Set directly, since the field shows whole numbers only: it reads 2 while the statistics go
    // on using 2.5, giving 2.5 x 1.000 = 2.500 below.
    w->Coverage = 2.5L;
    w->ShowParameters();
    EXPECT_EQ(w->Edit4->Text(), "2");
    Push({1, 3});
    Statistics();
    EXPECT_EQ(w->Label4->Caption().substr(0, 5), "1.000");
    EXPECT_EQ(w->Label6->Caption(), "2.00  ± 2.500 Unit");
}

// Sums of x and x squared lose everything when the spread is tiny against
// the mean; the window's moments do not.
TEST_F(Window, SpreadStaysExactWhenTheMeanDwarfsIt)
{
    // Eight digits for the mean give nine decimals for the spread, enough to show 0.0001 with
    // figures to spare.
    w->SetDigitsAndUnit(8, "Unit");
    // Values alternate 0.0001 above and below 20000. Each square is near 4e8 while the squared
    // deviation is 1e-8, some sixteen orders smaller, which is about all a long double can
    // resolve.
    for (int i = 0; i < 1000000; ++i)
        w->StoreValue(i % 2 == 0 ? 20000.0L + 0.0001L : 20000.0L - 0.0001L);
    Statistics();
    // numpy, long double, ddof=1: 1.0000004999980444e-4
    EXPECT_NEAR(double(w->StdDev), 1.0000004999980444e-4, 1e-13);
    EXPECT_EQ(w->Label3->Caption().substr(0, 11), "0.000100000");
    EXPECT_EQ(double(w->Mean), 20000.0);

    // Equal values must give exactly 0 and exactly the value itself, so these checks allow no
    // tolerance: a running mean that drifted by one rounding step would fail.
    w->ResetStatistics();
    for (int i = 0; i < 1000000; ++i)
        w->StoreValue(1000.123L);
    Statistics();
    EXPECT_EQ(w->StdDev, 0.0L);
    EXPECT_EQ(w->Mean, 1000.123L);

    // A spread series: numpy gives mean 123457.28850000000431 and
    // standard deviation 0.28867643364298617328.
    w->ResetStatistics();
    // 7919 has no factor in common with 1000, so each of the 1000 steps occurs 100 times in
    // scattered order. The mean is therefore 123456.789 + 0.001 x 499.5 = 123457.2885.
    for (int i = 0; i < 100000; ++i)
        w->StoreValue(extended(123456.789) + extended(0.001) * ((i * 7919) % 1000));
    Statistics();
    EXPECT_NEAR(double(w->Mean), 123457.28850000000431, 1e-9);
    EXPECT_NEAR(double(w->StdDev), 0.28867643364298617328, 1e-12);
    // Uncertainty holds the expanded value: the factor 2 is the coverage, applied to the deviation
    // over the root of the count.
    EXPECT_NEAR(double(w->Uncertainty), 2 * 0.28867643364298617328 / std::sqrt(100000.0), 1e-12);
}

TEST_F(Window, TenValuesInThreeIntervals)
{
    for (int v = 0; v <= 9; ++v)
        w->StoreValue(v);
    w->NumInt = 3;
    w->MinValue = 0;
    w->MaxValue = 9;
    // Building counts the values into intervals and drawing turns the counts into percentages.
    // With a width of 3 the intervals hold 0-2, 3-5 and 6-9, since the last one includes its top:
    // 3, 3 and 4 of 10 values, placed at the interval centres.
    w->BuildHistogram(w->Count);
    w->DrawHistogram(w->Count);
    EXPECT_TRUE(w->Series1->Active());
    EXPECT_FALSE(w->Series2->Active());
    EXPECT_EQ(Xs(w->Series1), (std::vector<double>{1.5, 4.5, 7.5}));
    EXPECT_EQ(Ys(w->Series1), (std::vector<double>{30, 30, 40}));
    EXPECT_EQ(w->IstoPoint->Caption(), "Measure = 10");

    // With "Points" the same points go to the point series.
    w->Points1->Click();
    // No rebuild is needed here: the counts still stand, and only the series that receives them
    // changes.
    w->DrawHistogram(w->Count);
    EXPECT_FALSE(w->Series1->Active());
    EXPECT_TRUE(w->Series2->Active());
    EXPECT_EQ(Ys(w->Series2), (std::vector<double>{30, 30, 40}));
}

TEST_F(Window, IntervalsTakeTheirLowerBoundAndTheLastOneItsTop)
{
    struct Case {
        const char* name;
        std::int32_t intervals;
        extended min, max, x;
        std::int32_t bin;
    };
    // Four intervals on [0, 8] are 2 wide with bounds 0, 2, 4, 6, 8. So 2 opens interval 1, 8
    // still belongs to interval 3, and -1 means in no interval. The cases with thirds require
    // bounds kept in long double: passed through a double, an end could move past the very value
    // that equals it.
    const Case cases[] = {
        {"inner bound goes up", 4, 0, 8, 2, 1},
        {"just below a bound", 4, 0, 8, 1.9999999L, 0},
        {"bottom of the range", 4, 0, 8, 0, 0},
        {"top of the range", 4, 0, 8, 8, 3},
        {"below the range", 4, 0, 8, -0.001L, -1},
        {"above the range", 4, 0, 8, 8.001L, -1},
        {"not a number", 4, 0, 8, NAN, -1},
        {"one interval", 1, -1, 1, 0.3L, 0},
        {"one interval, its top", 1, -1, 1, 1, 0},
        {"empty range", 5, 3, 3, 3, 4},
        {"empty range, off it", 5, 3, 3, 3.5L, -1},
        {"range given upside down", 2, 10, 0, 12, 0},
        {"ends that are no doubles, bottom", 3, 1.0L / 3, 2.0L / 3, 1.0L / 3, 0},
        {"ends that are no doubles, top", 3, 1.0L / 3, 2.0L / 3, 2.0L / 3, 2},
        {"one value that is no double", 100, 1.0L / 3, 1.0L / 3, 1.0L / 3, 99},
    };
    for (const Case& c : cases) {
        w->NumInt = c.intervals;
        w->MinValue = c.min;
        w->MaxValue = c.max;
        // Zero values to count: this only lays out the bounds for the new parameters and clears
        // the counts, so each case starts afresh.
        w->BuildHistogram(0);
        EXPECT_EQ(w->FindBin(c.x), c.bin) << c.name;
    }
}

// The binary search classifies as the search from the first interval
// upward does, also where the repeated additions round.
TEST_F(Window, RebuildAgreesWithALinearSearchOverTheSameBounds)
{
    // 997 intervals over a width of 1 have a step with no exact binary form, so bounds made by
    // repeated addition carry rounding errors. Both searches must use these same rounded bounds to
    // agree.
    w->NumInt = 997;
    w->MinValue = -0.3L;
    w->MaxValue = 0.7L;
    std::vector<extended> xs;
    for (int i = 0; i < 20000; ++i) {
        // The multiplier visits each of the 20000 steps once, out of order. The values run from
        // -0.35 to just under 0.75, past both ends of the range, so values outside every interval
        // are covered too.
        const extended x = -0.35L + 1.1L * extended((i * 7919) % 20000) / 20000;
        xs.push_back(x);
        w->StoreValue(x);
    }
    w->BuildHistogram(0);
    const std::vector<extended>& b = w->Bounds();
    // The bounds themselves, where the two searches could part.
    for (extended bound : b)
        xs.push_back(bound);
    std::vector<std::int64_t> expected(997, 0);
    for (extended x : xs) {
        // The reference search: the first interval that contains x gets it and the break stops a
        // second count. Lower bounds are inclusive, upper ones exclusive except for the last; x
        // outside the range adds nothing.
        for (int k = 0; k < 997; ++k) {
            const bool last = k == 996;
            if (b[k] <= x && (last ? x <= b[k + 1] : x < b[k + 1])) {
                ++expected[k];
                break;
            }
        }
    }
    // FindBin also adds to the count of the interval it finds, so the counts must be cleared
    // first; the calls below then fill BinCounts on their own.
    w->BuildHistogram(0);
    for (extended x : xs)
        w->FindBin(x);
    EXPECT_EQ(std::vector<std::int64_t>(w->BinCounts.begin(), w->BinCounts.begin() + 997), expected);
}

TEST_F(Window, TheStoreKeepsItsFirstMillionAndOneValues)
{
    // One value more than a million, 0 to 9 in turn, after which the store takes no more.
    for (int i = 0; i < 1000001; ++i)
        w->StoreValue(i % 10);
    EXPECT_FALSE(w->HasRoom());
    w->NumInt = 10;
    w->MinValue = 0;
    w->MaxValue = 10;
    w->BuildHistogram(w->Count);
    w->DrawHistogram(w->Count);
    const std::vector<double> bars = Ys(w->Series1);
    Statistics();
    const extended meanBefore = w->Mean;

    // Beyond the store a value still enters Count and the moments, but not the histogram. The mean
    // rises by about 1e9 / 1000002, close to 1000, hence the margin of 900 below.
    w->StoreValue(1e9);  // the 1,000,002nd value
    EXPECT_EQ(w->Count, 1000002);
    Statistics();
    EXPECT_GT(w->Mean, meanBefore + 900);
    w->BuildHistogram(w->Count);
    w->DrawHistogram(w->Count);
    EXPECT_EQ(Ys(w->Series1), bars);
    // The number shown with the histogram stops at a million while Count goes on rising.
    EXPECT_EQ(w->IstoPoint->Caption(), "Measure = 1000000");
}

TEST_F(Window, AutoMinMaxTakesTheStoredRangeAndAnEmptyWindowDrawsNothing)
{
    // With nothing stored there is no smallest or largest value to take, so the click must leave
    // chart and caption untouched.
    w->Button3->Click();
    EXPECT_EQ(w->Series1->Count(), 0);
    EXPECT_EQ(w->IstoPoint->Caption(), "--.--");

    Push({4, -3, 7.5L, 2});
    w->NumInt = 3;
    w->Button3->Click();
    EXPECT_EQ(w->MinValue, -3);
    EXPECT_EQ(w->MaxValue, 7.5L);
    EXPECT_EQ(w->Edit2->Text(), "-3.00");
    EXPECT_EQ(w->Edit3->Text(), "7.50");
    // The range -3 to 7.5 in three parts has inner bounds 0.5 and 4. -3 and 2 fall in the first
    // two intervals; 4 lies on a bound and goes up to join 7.5.
    EXPECT_EQ(Ys(w->Series1), (std::vector<double>{25, 25, 50}));
    EXPECT_FALSE(w->ProgressBar1->Visible());
}

TEST_F(Window, PauseDropsValuesAndRefreshRecomputesWithoutDrawing)
{
    Push({1, 3});
    w->Pause->SetChecked(true);
    EXPECT_FALSE(w->IsRunning());
    EXPECT_TRUE(w->Button1->Enabled());
    // Dropped for good, not held back: after the pause ends, one more value makes the count 3, not
    // 5.
    Push({100, 200});
    EXPECT_EQ(w->Count, 2);

    // The thread's steps do nothing while paused...
    Statistics();
    EXPECT_EQ(w->Label2->Caption(), "Mean =");
    // ...but "Refresh " does, on a fresh snapshot; the chart stays.
    w->Button1->Click();
    EXPECT_EQ(w->Label2->Caption(), "2.00 Unit");
    EXPECT_EQ(w->Series1->Count(), 0);
    EXPECT_TRUE(w->Button1->Enabled());

    w->Pause->SetChecked(false);
    EXPECT_FALSE(w->Button1->Enabled());
    Push({5});
    EXPECT_EQ(w->Count, 3);
}

TEST_F(Window, ResetEmptiesTheStatisticsButKeepsTheParameters)
{
    Push({1, 2, 3});
    w->NumInt = 3;
    w->MinValue = 0;
    w->MaxValue = 3;
    w->BuildHistogram(3);
    w->DrawHistogram(3);
    w->Button2->Click();
    EXPECT_EQ(w->Count, 0);
    EXPECT_EQ(w->Moments.Count, 0);
    EXPECT_EQ(w->Series1->Count(), 0);
    EXPECT_EQ(w->GroupBox1->Caption(), "Measure = 0");
    EXPECT_EQ(w->NumInt, 3);
    EXPECT_EQ(w->MaxValue, 3);
    // Only the new values count: their mean is 8, whereas leftovers of 1, 2 and 3 would pull it
    // down to 4.4.
    Push({7, 9});
    Statistics();
    EXPECT_EQ(w->Label2->Caption(), "8.00 Unit");
}

TEST_F(Window, IntervalsEdit)
{
    // Any change of the text turns the field silver, meaning typed but not yet accepted; only an
    // accepted Enter brings back the window colour.
    w->Edit1->SetText("7");
    EXPECT_EQ(w->Edit1->Color(), clSilver);
    // Below the minimum of 3: the window says so, keeps the old number, and the field stays silver
    // because its text is not in force.
    Enter(w->Edit1, "2");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Value out of range; minimum value allowed = 3."}));
    EXPECT_EQ(w->NumInt, UncertaintySettings.NumInt);
    EXPECT_EQ(w->Edit1->Color(), clSilver);

    // An empty field is not an error here; it is accepted as the minimum, 3.
    Enter(w->Edit1, "");
    EXPECT_EQ(w->NumInt, 3);
    EXPECT_EQ(w->Edit1->Color(), clWindow);
    EXPECT_TRUE(w->Edit1->Enabled());
    EXPECT_FALSE(w->Forced);

    // The counts are rebuilt at once (drawn at the next drawing).
    Push({0, 1, 2, 3, 4, 5});
    w->MinValue = 0;
    w->MaxValue = 6;
    // Intervals 1 wide on [0, 6] hold one of the six stored values each.
    Enter(w->Edit1, "6");
    EXPECT_EQ(std::vector<std::int64_t>(w->BinCounts.begin(), w->BinCounts.begin() + 6),
              (std::vector<std::int64_t>{1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(w->Series1->Count(), 0);

    // Letters never reach the field.
    char key = 'a';
    w->Edit1->OnKeyPress(w->Edit1, key);
    EXPECT_EQ(key, 0);
}

TEST_F(Window, RangeEdits)
{
    const extended min = w->MinValue, max = w->MaxValue;
    // The limit takes the whole part only, while the field keeps the text as typed.
    Enter(w->Edit3, "1.7");
    EXPECT_EQ(w->MaxValue, 1);
    EXPECT_EQ(w->Edit3->Text(), "1.7");
    EXPECT_EQ(w->Edit3->Color(), clWindow);

    ScriptedDialogs().Clear();
    // Text that is no number brings up two boxes, the first about the format, and the limit stays
    // as it was.
    Enter(w->Edit2, "abc");
    EXPECT_EQ(w->MinValue, min);
    EXPECT_EQ(w->Edit2->Color(), clSilver);
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes().front(), "Wrong floating point.");

    ScriptedDialogs().Clear();
    // One below the lowest limit allowed, so it is refused and the 1 from the earlier entry
    // remains.
    Enter(w->Edit3, "-1000001");
    EXPECT_EQ(w->MaxValue, 1);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Value out of range; minimum value allowed = -1000000.0000."}));

    // The fraction is cut off towards zero: -2.9 becomes -2, where rounding or flooring would give
    // -3.
    Enter(w->Edit2, "-2.9");
    EXPECT_EQ(w->MinValue, -2);
    EXPECT_NE(max, w->MaxValue);
}

TEST_F(Window, CoverageEdit)
{
    // One value too low and one too high; each refusal shows a single box and leaves the factor of
    // the settings in force.
    Enter(w->Edit4, "0");
    Enter(w->Edit4, "11");
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(w->Coverage, UncertaintySettings.Coverage);
    EXPECT_EQ(w->Edit4->Color(), clSilver);
    Enter(w->Edit4, "3");
    EXPECT_EQ(w->Coverage, 3);
    EXPECT_EQ(w->Edit4->Color(), clWindow);
    Push({1, 3});
    Statistics();
    EXPECT_EQ(w->Label6->Caption(), "2.00  ± 3.000 Unit");
}

TEST_F(Window, TheWindowRefusesToClose)
{
    w->Show();
    w->Close();
    EXPECT_TRUE(w->Visible());
}

// The histogram chart: a window with values 0 to 9 in 3 intervals on [0, 9].
class HistogramChart : public Window {
protected:
    void SetUp() override
    {
        // Must come first: it creates the window that the lines below fill.
        Window::SetUp();
        ASSERT_TRUE(dir.isValid());
        for (int v = 0; v <= 9; ++v)
            w->StoreValue(v);
        w->NumInt = 3;
        w->MinValue = 0;
        w->MaxValue = 9;
        Redraw();
    }

    // Building has to precede drawing, which shows the counts of the last build; a drawing alone
    // would miss values pushed since.
    void Redraw()
    {
        w->BuildHistogram(w->Count);
        w->DrawHistogram(w->Count);
    }

    std::string Path(const char* name) const { return QDir(dir.path()).filePath(name).toStdString(); }

    // Read in binary so that two states of a file can be compared byte for byte. A file that
    // cannot be opened gives an empty string, so a size check also catches a missing file.
    static std::string FileText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Removes itself and the files in it when the test ends.
    QTemporaryDir dir;
};

TEST_F(HistogramChart, TheChartIsSetUpAsTheWindowShowsIt)
{
    TChart* c = w->Chart1;
    ASSERT_EQ(c->SeriesCount(), 2);
    // The order matters for files as well: opening one takes its first series as the points and
    // its second as the bars.
    EXPECT_EQ(c->Series(0), w->Series2) << "the point series comes first";
    EXPECT_EQ(c->Series(1), w->Series1);
    EXPECT_EQ(c->Title()->Caption(), "Frequency Istogram");
    EXPECT_EQ(c->LeftAxis()->Title()->Caption(), "%");
    EXPECT_EQ(c->BottomAxis()->LabelsAngle(), 90);
    EXPECT_FALSE(c->LegendVisible());
    EXPECT_FALSE(c->BottomAxis()->Automatic());
    EXPECT_EQ(w->Series1->SeriesColor(), clBlue);
    EXPECT_EQ(w->Series2->PointerStyle(), psCircle);
    // The drawing shows the percent axis from 0, so the lowest bar keeps
    // its height.
    EXPECT_EQ(c->LeftAxis()->Minimum(), 0);
    EXPECT_EQ(c->LeftAxis()->Maximum(), 40);
    // "Auto Min Max" shows the range of the values on the bottom axis.
    Push({-3, 12});
    // The two values just pushed lie outside 0 to 9, so the axis must move from the old range to
    // -3 and 12.
    w->Button3->Click();
    EXPECT_EQ(c->BottomAxis()->Minimum(), -3);
    EXPECT_EQ(c->BottomAxis()->Maximum(), 12);
}

TEST_F(HistogramChart, UnZoomShowsEveryBarOrPointAndThePercentAxisFromZero)
{
    TChart* c = w->Chart1;
    // Moves the axis well away from the bars and zooms in, so that the later checks can pass only
    // if the button really restores the view.
    c->BottomAxis()->SetMinMax(100, 200);
    c->ZoomPercent(400);
    ASSERT_TRUE(c->Zoomed());
    w->DrawHistogram(w->Count);
    EXPECT_NE(c->LeftAxis()->Maximum(), 40) << "a drawing leaves the user's zoom alone";

    // Bars at 1.5, 4.5, 7.5, 3 apart: the axis reaches half a gap beyond.
    w->Button4->Click();
    EXPECT_FALSE(c->Zoomed());
    // Half a gap is 1.5: from 1.5 - 1.5 = 0 to 7.5 + 1.5 = 9, so the outer bars are seen at full
    // width.
    EXPECT_EQ(c->BottomAxis()->Minimum(), 0);
    EXPECT_EQ(c->BottomAxis()->Maximum(), 9);
    EXPECT_EQ(c->LeftAxis()->Minimum(), 0);
    EXPECT_EQ(c->LeftAxis()->Maximum(), 40);

    // Points: from the first to the last.
    w->Points1->Click();
    Push({9});  // 30 / 30 / 50 of 11 values
    Redraw();
    w->Button4->Click();
    EXPECT_EQ(c->BottomAxis()->Minimum(), 1.5);
    EXPECT_EQ(c->BottomAxis()->Maximum(), 7.5);
    // The intervals now hold 3, 3 and 5 of 11 values; the tallest is 5 / 11, or 45.45%.
    EXPECT_DOUBLE_EQ(c->LeftAxis()->Maximum(), 500.0 / 11);
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

TEST_F(HistogramChart, ScreenshotPutsThePictureOnTheClipboardAndSaysSo)
{
    // Emptied first, so that a picture left by something else cannot satisfy the checks.
    QGuiApplication::clipboard()->clear();
    w->Button5->Click();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Visible istogram saved in Windows Clipboard."});
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat("image/png"));
    // The vector form carries the title as text, which shows that the chart itself was copied.
    EXPECT_TRUE(QString::fromUtf8(data->data("image/svg+xml")).contains("Frequency Istogram"));
}

TEST_F(HistogramChart, PrintMakesOneLandscapeJobWithoutMarginsAndNothingWhenCancelled)
{
    int jobs = 0;
    // Sends each print job to a numbered file and counts it, so the test needs no printer and can
    // tell that a cancelled dialog starts no job.
    SetChartPrintFileHook([&] { return Path(("job" + std::to_string(++jobs) + ".pdf").c_str()); });
    w->Print1->Click();  // cancelled
    EXPECT_EQ(jobs, 0);
    ScriptedDialogs().QueuePrint(true);
    w->Print1->Click();
    // The hook outlives this test unless removed, and it refers to the local counter and to the
    // fixture.
    SetChartPrintFileHook(nullptr);
    EXPECT_EQ(jobs, 1);
    EXPECT_EQ(w->Chart1->PrintMargins(), (TRect{0, 0, 0, 0}));
    EXPECT_GT(FileText(Path("job1.pdf")).size(), 0u);
}

TEST_F(HistogramChart, SaveAndOpenKeepTheSeriesOrder)
{
    // Bars of 0..9, then points of 0..9 and 9, 9.
    const std::vector<double> bars = Ys(w->Series1);
    // From here on drawings go to the point series; the bar series keeps its earlier data, so the
    // file gets two different sets.
    w->Points1->Click();
    Push({9, 9});
    Redraw();
    const std::vector<double> points = Ys(w->Series2);
    ASSERT_EQ(points, (std::vector<double>{25, 25, 50}));

    const std::string file = Path("histogram.tee");
    ScriptedDialogs().QueueFile(file);
    w->Save1->Click();
    const auto records = ScriptedDialogs().Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].file.filter, "Tee files (*.tee)|*.TEE");
    EXPECT_EQ(records[0].file.defaultExt, "tee");
    EXPECT_EQ(records[0].file.fileName, "*.tee");
    const std::string text = FileText(file);
    const auto pointAt = text.find("Series = 'TPointSeries'"), barAt = text.find("Series = 'TBarSeries'");
    ASSERT_NE(pointAt, std::string::npos);
    ASSERT_NE(barAt, std::string::npos);
    EXPECT_LT(pointAt, barAt) << "point series first";

    // Overwriting asks; Cancel writes nothing.
    w->ResetStatistics();
    // A second click switches back to bars, so the window now differs from the file in both its
    // data and its choice of series.
    w->Points1->Click();
    Push({1, 4});
    Redraw();
    ScriptedDialogs().Clear();
    ScriptedDialogs().QueueFile(file);
    // Answers the overwrite question, which comes after the file dialog.
    ScriptedDialogs().QueueButton(IDCANCEL);
    w->Save1->Click();
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1], "File already exist. Overwrite?");
    EXPECT_EQ(ScriptedDialogs().Records()[1].caption, "Korvelle");
    EXPECT_EQ(FileText(file), text);

    // Opening takes the first series as points, the second as bars.
    ScriptedDialogs().Clear();
    ScriptedDialogs().QueueFile(file);
    w->Open1->Click();
    EXPECT_EQ(Boxes().size(), 1u) << "no notice";
    ASSERT_EQ(w->Chart1->SeriesCount(), 2);
    EXPECT_EQ(w->Chart1->Series(0), w->Series2);
    EXPECT_EQ(w->Chart1->Series(1), w->Series1);
    // Both series return with their saved data, replacing the bars drawn from 1 and 4 in between.
    EXPECT_EQ(Ys(w->Series1), bars);
    EXPECT_EQ(Ys(w->Series2), points);
    EXPECT_EQ(Xs(w->Series2), (std::vector<double>{1.5, 4.5, 7.5}));
    EXPECT_TRUE(w->Series2->Active()) << "shown as it was saved";
    EXPECT_FALSE(w->Series1->Active());

    // The next drawing fills the loaded series that "Points" selects.
    w->DrawHistogram(w->Count);
    EXPECT_TRUE(w->Series1->Active());
    EXPECT_EQ(w->Chart1->Series(1), w->Series1);
    // The values 1 and 4 lie in the first two intervals on [0, 9]; the empty third one adds no
    // bar.
    EXPECT_EQ(Xs(w->Series1), (std::vector<double>{1.5, 4.5}));
}

TEST_F(HistogramChart, OpenRefusesOtherChartsAndBrokenFilesWithoutLosingTheSeries)
{
    // One file is a proper chart with the wrong kind of series, the other has a valid first line
    // and then nonsense, so refusal is tried both after and during reading.
    const std::string lines = Path("lines.tee"), broken = Path("broken.tee");
    {
        // The form owns the chart and frees it at the end of this block; only the saved file is
        // needed later.
        TForm form(nullptr);
        auto* chart = new TChart(&form);
        auto* line = new TFastLineSeries(chart);
        line->SetParentChart(chart);
        line->AddXY(1, 2);
        SaveChartToFile(chart, lines);
    }
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is opened.
    std::ofstream(broken) << "KorvelleChart 1\nnonsense\n";
    // Kept to check identity: after a refusal the window must still hold the same series objects,
    // not equal copies or pointers to deleted ones.
    TBarSeries* bars = w->Series1;
    TPointSeries* points = w->Series2;
    for (const std::string& file : {lines, broken}) {
        ScriptedDialogs().Clear();
        ScriptedDialogs().QueueFile(file);
        w->Open1->Click();
        // The file dialog and one message, which names the file without its folder.
        ASSERT_EQ(Boxes().size(), 2u) << file;
        EXPECT_NE(Boxes()[1].find(file.substr(file.rfind('/') + 1)), std::string::npos) << Boxes()[1];
        EXPECT_EQ(w->Series1, bars);
        EXPECT_EQ(w->Series2, points);
        EXPECT_EQ(w->Chart1->SeriesCount(), 2);
        EXPECT_EQ(Ys(w->Series1), (std::vector<double>{30, 30, 40}));
    }
}

TEST_F(Window, HelpButtonAndMenuAskForTheirTopics)
{
    w->Button26->Click();
    EXPECT_EQ(LastHelpFile(), "Help\\AUncertainty.rtf");
    w->Help1->Click();
    EXPECT_EQ(LastHelpFile(), "Help\\AUC.rtf");
}

TEST_F(Window, SettersAndNoZeroDivisors)
{
    w->SetSourceCaption("SCOPE");
    EXPECT_EQ(w->Caption(), "A-uncertainty calculator -- SCOPE");
    // A period of 0 is raised to 1, and so is an interval count of 0 when the histogram is built,
    // because the range is divided by that count.
    w->SetRefreshPeriod(0);
    EXPECT_EQ(w->RefreshPeriodValue(), 1);
    w->NumInt = 0;
    w->BuildHistogram(0);
    EXPECT_EQ(w->NumInt, 1);
    const int left = w->Left(), top = w->Top();
    w->OffsetWindow();
    EXPECT_EQ(w->Left(), left + 10);
    EXPECT_EQ(w->Top(), top + 10);
}

}  // namespace
