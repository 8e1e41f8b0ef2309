// Chart files: a save and load restores every property and the points bit
// for bit; a corrupt file is refused with its name and line and changes
// nothing; writes replace the file atomically.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "ChartTestSupport.h"
#include "vcl/Chart.h"
#include "vcl/Forms.h"
#include "win/MemoryBudget.h"

namespace {

// Opens in binary mode so that '\n' reaches the disk as written, and truncates an existing file,
// so one name can serve several texts in turn.
void WriteAll(const std::string& name, const std::string& text)
{
    std::ofstream out(name, std::ios::binary);
    out << text;
}

// Compares the stored bytes, not the values: with == a lost sign on -0.0 would pass, since -0.0 ==
// 0.0.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct ChartFileTest : ChartOnForm {
    void SetUp() override
    {
        // The base set-up must run first: chart is inherited, and its bounds are set below.
        ChartOnForm::SetUp();
        RegisterStandardSeries();
        chart->SetBounds(0, 0, 300, 200);
    }

    // Three kinds, quoted titles, an empty series, labels and colours, log
    // axes and values that need every digit.
    void Fill(TChart* c)
    {
        // The file puts text between single quotes, so a caption with quotes of its own shows
        // whether they survive the trip.
        c->Title()->SetCaption("It's a 'chart'");
        c->Title()->Font()->SetColor(clWhite);
        c->Foot()->SetCaption("Time");
        c->Foot()->SetVisible(false);
        c->SetColor(clBlack);
        c->SetBackWallColor(clNavy);
        c->SetLegendVisible(false);
        // The round-trip test expects this caption, spelled out in full, on the second line of the
        // saved file. Change both together.
        c->RightAxis()->Title()->SetCaption("GenViewer1.$1964");
        c->RightAxis()->Title()->SetVisible(false);
        c->BottomAxis()->SetLogarithmic(true);
        // The one axis here with fixed limits. SetMinMax ends the automatic mode, and
        // ExpectSameChart compares limits only on axes that are not automatic.
        c->BottomAxis()->SetMinMax(20, 20000);
        c->BottomAxis()->Title()->SetCaption("Hz");
        c->LeftAxis()->SetLogarithmic(true);
        c->LeftAxis()->SetAxisValuesFormat("#,##0.####");
        c->LeftAxis()->Title()->SetCaption("Z (ohm)");
        c->LeftAxis()->Title()->Font()->SetColor(clTeal);
        c->LeftAxis()->LabelsFont()->SetColor(clSilver);
        c->BottomAxis()->SetLabelsAngle(90);
        c->TopAxis()->SetIncrement(0.25);
        // The series join the chart in the order line, points, bars, empty. ExpectSameChart casts
        // indexes 0, 1 and 2 to the first three kinds, so a new series belongs at the end.
        auto* line = new TFastLineSeries(c);
        line->SetTitle("A (Left)");
        line->SetSeriesColor(clLime);
        line->SetDrawAllPoints(false);
        line->SetParentChart(c);
        // Neither 0.1 nor 1.0 / 3 is exact in binary, so a writer that prints too few digits gives
        // back a different double.
        line->AddXY(0.1, 1.0 / 3);
        // 5e-324 is the smallest positive double, and -0.0 differs from 0 in its sign bit alone.
        line->AddXY(5e-324, -0.0);
        line->AddXY(1e300, std::numeric_limits<double>::max());
        // The corrupt-file test finds this point in the saved text by its X, "  2.5 ", and damages
        // the file there.
        line->AddXY(2.5, 123456789.123456789);
        auto* points = new TPointSeries(c);
        points->SetTitle("curve 'one' points");
        points->SetSeriesColor(clRed);
        points->SetActive(false);
        points->SetPointerStyle(psCircle);
        points->SetPointerSize(2, 3);
        points->Marks()->SetVisible(true);
        points->Marks()->SetStyle(smsXY);
        points->SetParentChart(c);
        points->AddXY(1, 2, "255");
        // The label already holds two quotes in a row, which must not come back as one.
        points->AddXY(1, 3, "it''s", clBlue);
        // Two points share X 1 and a smaller X follows them, so labels and colours are checked to
        // stay with their own points.
        points->AddXY(0.5, 4, "", clYellow);
        auto* bars = new TBarSeries(c);
        bars->SetTitle("");
        bars->SetBarWidthPercent(55);
        bars->SetVertAxis(akRightAxis);
        bars->SetParentChart(c);
        auto* empty = new TFastLineSeries(c);
        empty->SetTitle("empty");
        empty->SetParentChart(c);
        for (int i = 0; i < 3; ++i)
            bars->AddXY(i, i * 1.5);
    }
};

// Both charts must have the series Fill makes, since the casts at the end rely on their kinds and
// order. An ASSERT in here leaves this function only; the calling test goes on after it.
void ExpectSameChart(TChart* a, TChart* b)
{
    EXPECT_EQ(a->Title()->Caption(), b->Title()->Caption());
    EXPECT_EQ(a->Title()->GetFont().Color(), b->Title()->GetFont().Color());
    EXPECT_EQ(a->Foot()->Caption(), b->Foot()->Caption());
    EXPECT_EQ(a->Foot()->Visible(), b->Foot()->Visible());
    EXPECT_EQ(a->Color(), b->Color());
    EXPECT_EQ(a->BackWallColor(), b->BackWallColor());
    EXPECT_EQ(a->LegendVisible(), b->LegendVisible());
    for (TAxisKind k : {akBottomAxis, akLeftAxis, akRightAxis, akTopAxis}) {
        TChartAxis* x = a->Axis(k);
        TChartAxis* y = b->Axis(k);
        EXPECT_EQ(x->Automatic(), y->Automatic()) << k;
        // An automatic axis takes its limits from the data, so only fixed limits are properties
        // that a file has to carry.
        if (!x->Automatic()) {
            EXPECT_TRUE(SameBits(x->Minimum(), y->Minimum())) << k;
            EXPECT_TRUE(SameBits(x->Maximum(), y->Maximum())) << k;
        }
        EXPECT_EQ(x->Logarithmic(), y->Logarithmic()) << k;
        EXPECT_EQ(x->Title()->Caption(), y->Title()->Caption()) << k;
        EXPECT_EQ(x->Title()->Visible(), y->Title()->Visible()) << k;
        EXPECT_EQ(x->Title()->GetFont().Color(), y->Title()->GetFont().Color()) << k;
        EXPECT_EQ(x->Title()->GetFont().Style(), y->Title()->GetFont().Style()) << k;
        EXPECT_EQ(x->GetLabelsFont().Color(), y->GetLabelsFont().Color()) << k;
        EXPECT_EQ(x->AxisValuesFormat(), y->AxisValuesFormat()) << k;
        EXPECT_EQ(x->LabelsAngle(), y->LabelsAngle()) << k;
        EXPECT_EQ(x->Increment(), y->Increment()) << k;
    }
    // Fatal, because the loop indexes both charts by the count of the first.
    ASSERT_EQ(a->SeriesCount(), b->SeriesCount());
    for (int i = 0; i < a->SeriesCount(); ++i) {
        TChartSeries* s = a->Series(i);
        TChartSeries* t = b->Series(i);
        EXPECT_EQ(s->KindName(), t->KindName()) << i;
        EXPECT_EQ(s->Title(), t->Title()) << i;
        EXPECT_EQ(s->SeriesColor(), t->SeriesColor()) << i;
        EXPECT_EQ(s->Active(), t->Active()) << i;
        EXPECT_EQ(s->Marks()->Visible(), t->Marks()->Visible()) << i;
        EXPECT_EQ(s->Marks()->Style(), t->Marks()->Style()) << i;
        EXPECT_EQ(s->VertAxis(), t->VertAxis()) << i;
        // Fatal for the same reason: the point loop reads both series up to the count of the
        // first.
        ASSERT_EQ(s->Count(), t->Count()) << i;
        for (int k = 0; k < s->Count(); ++k) {
            EXPECT_TRUE(SameBits(s->XValue(k), t->XValue(k))) << i << "/" << k;
            EXPECT_TRUE(SameBits(s->YValue(k), t->YValue(k))) << i << "/" << k;
            EXPECT_EQ(s->Label(k), t->Label(k)) << i << "/" << k;
            EXPECT_EQ(s->ValueColor(k), t->ValueColor(k)) << i << "/" << k;
        }
    }
    // Pointer style, pointer size and DrawAllPoints belong to one kind of series, so they are
    // reached through casts that are checked before use.
    auto* p1 = dynamic_cast<TPointSeries*>(a->Series(1));
    auto* p2 = dynamic_cast<TPointSeries*>(b->Series(1));
    ASSERT_TRUE(p1 && p2);
    EXPECT_EQ(p1->PointerStyle(), p2->PointerStyle());
    EXPECT_EQ(p1->PointerVertSize(), p2->PointerVertSize());
    auto* f1 = dynamic_cast<TFastLineSeries*>(a->Series(0));
    auto* f2 = dynamic_cast<TFastLineSeries*>(b->Series(0));
    ASSERT_TRUE(f1 && f2);
    EXPECT_EQ(f1->DrawAllPoints(), f2->DrawAllPoints());
    // Compared with the number Fill sets, not with chart a.
    EXPECT_EQ(dynamic_cast<TBarSeries*>(b->Series(2))->BarWidthPercent(), 55);
}

TEST_F(ChartFileTest, SaveThenLoadRestoresEveryPropertyAndThePointsBitForBit)
{
    Fill(chart);
    const std::string name = Path("chart.tee");
    // The last argument decides whether the points are written; the test without data passes
    // false.
    SaveChartToFile(chart, name, true);
    const std::string text = ReadAll(name);
    // The first line holds the format name and its version. A file that says 2 is refused in the
    // corrupt-file test.
    EXPECT_EQ(text.substr(0, text.find('\n')), "KorvelleChart 1");
    const std::size_t second = text.find('\n') + 1;
    EXPECT_EQ(text.substr(second, text.find('\n', second) - second), "  RightAxis.Title.Caption = 'GenViewer1.$1964'");

    auto* other = new TChart(&form);
    // A series the target has before the load. Were the file's series added to it, the count would
    // be 5, not 4. The pointer is not used after the load.
    auto* old = new TFastLineSeries(&form);
    old->SetParentChart(other);
    LoadChartFromFile(other, name);
    EXPECT_EQ(other->SeriesCount(), 4) << "the file's series replace the chart's";
    ExpectSameChart(chart, other);

    // Saving the loaded chart writes the same file again.
    const std::string again = Path("again.tee");
    // Comparing the two texts also covers whatever the file holds that ExpectSameChart does not
    // look at.
    SaveChartToFile(other, again, true);
    EXPECT_EQ(ReadAll(again), text);
}

TEST_F(ChartFileTest, WithoutDataTheSeriesAreSavedEmpty)
{
    Fill(chart);
    const std::string name = Path("nodata.tee");
    SaveChartToFile(chart, name, false);
    auto* other = new TChart(&form);
    LoadChartFromFile(other, name);
    // Fatal, since the loop below reads indexes 0 to 3.
    ASSERT_EQ(other->SeriesCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(other->Series(i)->Count(), 0);
    // The properties still come back when the points are left out.
    EXPECT_EQ(other->Series(1)->Title(), "curve 'one' points");
}

TEST_F(ChartFileTest, CorruptFilesAreRefusedByNameAndLineAndChangeNothing)
{
    Fill(chart);
    const std::string good = Path("good.tee");
    SaveChartToFile(chart, good, true);
    const std::string text = ReadAll(good);
    // Works on a copy, so each bad text differs from the good one in a single place, the first
    // match. If the piece is not found, the check reports it and string::replace then throws
    // std::out_of_range, which ends the test.
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string t = text;
        const std::size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return t.replace(at, from.size(), to);
    };
    // Line numbers counted in the saved text.
    auto lineOf = [&](const std::string& t, const std::string& what) {
        return std::to_string(1 + std::count(t.begin(), t.begin() + std::ptrdiff_t(t.find(what)), '\n'));
    };
    // Cut just before the point with X 2.5, so the line series has fewer points than the 4 it
    // announces.
    const std::string truncated = text.substr(0, text.find("  2.5 "));
    const std::string badNumber = replace("  2.5 ", "  2.5x ");
    const std::string nanNumber = replace("  2.5 ", "  nan ");
    // 1999999999 is below 2147483647, the largest signed 32-bit integer, so it is the size of the
    // count that is refused and not a number that overflows such a type.
    const std::string hugeCount = replace("  Points = 4", "  Points = 1999999999");
    const std::string unknownKind = replace("'TBarSeries'", "'TPieSeries'");
    // name labels the failures, text is the whole file, and message is a part that the error must
    // contain.
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"truncated", truncated, "file ends inside the points"},
        {"bad number", badNumber, "line " + lineOf(badNumber, "2.5x") + ": bad point"},
        {"NaN", nanNumber, "line " + lineOf(nanNumber, "  nan ") + ": bad point"},
        {"huge count", hugeCount, "line " + lineOf(hugeCount, "1999999999") + ": too many points"},
        {"unknown kind", unknownKind, "line " + lineOf(unknownKind, "TPieSeries") + ": unknown series kind 'TPieSeries'"},
        {"not a chart", "hello\n", "line 1: not a chart file"},
        {"newer version", "KorvelleChart 2\n", "unsupported version 2"},
        {"empty", "", "empty file"},
    };
    // In force for every load below. The huge count is larger than 1 << 30 = 1073741824, so even
    // one byte for each point would go past it.
    memory_budget::SetLimit(std::size_t(1) << 30);
    auto* target = new TChart(&form);
    // Gives the target a series, a title and axis limits of its own, so that a load that fails
    // halfway would show in one of them.
    auto* keep = new TPointSeries(&form);
    keep->SetTitle("keep");
    keep->AddXY(7, 8);
    keep->SetParentChart(target);
    target->Title()->SetCaption("before");
    target->BottomAxis()->SetMinMax(1, 2);
    for (const Case& c : cases) {
        const std::string name = Path("bad.tee");
        WriteAll(name, c.text);
        // Caught by hand because the text of the error is checked too. An exception of another
        // type is not caught here and fails the test.
        try {
            LoadChartFromFile(target, name);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EChartFileError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(name), std::string::npos) << c.name << ": " << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << c.name << ": " << what;
        }
        ASSERT_EQ(target->SeriesCount(), 1) << c.name;
        // Compares pointers: the same series object must still be there, not an equal one made
        // again.
        EXPECT_EQ(target->Series(0), keep) << c.name;
        EXPECT_EQ(keep->Count(), 1) << c.name;
        EXPECT_EQ(target->Title()->Caption(), "before") << c.name;
        EXPECT_EQ(target->BottomAxis()->Maximum(), 2) << c.name;
    }
    // Ends the limit set above, so that it does not carry over into later tests.
    memory_budget::SetLimit(0);
}

TEST_F(ChartFileTest, AFailedWriteNamesTheFileAndLeavesTheOldOne)
{
    Fill(chart);
    // The folders on the way to this name do not exist, so the file cannot be created.
    const std::string missing = Path("no/such/folder/x.tee");
    try {
        SaveChartToFile(chart, missing, true);
        ADD_FAILURE() << "no error";
    } catch (const EChartFileError& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
    // A target that cannot be replaced (a folder) stays as it was, and no
    // temporary file is left behind.
    const std::string folder = Path("folder.tee");
    // Makes a folder that is not empty under the very name the chart is to be saved to.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + "/inside")));
    EXPECT_THROW(SaveChartToFile(chart, folder, true), EChartFileError);
    EXPECT_TRUE(QDir(QString::fromStdString(folder + "/inside")).exists());
    // Counts plain files only, so folder.tee itself does not matter. It covers both failed saves
    // above.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0);
}

}  // namespace
