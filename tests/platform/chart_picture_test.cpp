// Pictures of a chart: the placeable metafile read back by a real reader,
// the clipboard formats, the plain-text clipboard calls, and printing to
// PDF through the printer hook.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "ChartTestSupport.h"
#include "support/ScriptedDialogs.h"
#include "vcl/Chart.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "win/Clipboard.h"

namespace {

// Reads 16 bits with the low byte first: the bytes D7 CD give 0xCDD7. The casts keep a byte of
// 0x80 or more from being extended with its sign and filling the upper bits. Nothing checks the
// range, so at + 1 must lie inside b.
unsigned Word(const std::string& b, std::size_t at)
{
    return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}

// Draws three sines of 20000 points in lime, red and blue, of which blue is inactive. The tests
// tell the traces apart by stroke colour, so these colours must differ from one another.
struct ChartPictureTest : ChartOnForm {
    void SetUp() override
    {
        ChartOnForm::SetUp();
        // This size comes back in the metafile header, at bytes 10 and 12.
        chart->SetBounds(0, 0, 480, 320);
        chart->SetColor(clWhite);
        chart->SetLegendVisible(false);  // the legend would show the inactive series' colour
        chart->Title()->SetCaption("Spectrum Title");
        chart->LeftAxis()->Title()->SetCaption("dB");
        // The phase shifts each sine, so that no trace hides another.
        auto add = [&](TColor colour, double phase, bool active) {
            auto* s = new TFastLineSeries(&form);
            s->SetSeriesColor(colour);
            s->SetActive(active);
            s->SetDrawAllPoints(false);
            s->SetParentChart(chart);
            for (int i = 0; i < 20000; ++i)
                s->AddXY(i, std::sin(i * 0.01 + phase) * 10);
        };
        add(clLime, 0, true);
        add(clRed, 1, true);
        add(clBlue, 2, false);
    }
};

TEST_F(ChartPictureTest, TheMetafileHasAPlaceableHeaderAndReadsBackWithTitleAndTraces)
{
    const std::string name = Path("chart.wmf");
    chart->SaveToMetafile(name);
    const std::string b = ReadAll(name);
    // 22 bytes of placeable header and 18 of standard header. Fatal, because Word does not check
    // its range.
    ASSERT_GT(b.size(), 22u + 18u);
    EXPECT_EQ(Word(b, 0) | (Word(b, 2) << 16), 0x9AC6CDD7u) << "placeable key";
    EXPECT_EQ(Word(b, 10), 480u);
    EXPECT_EQ(Word(b, 12), 320u);
    EXPECT_EQ(Word(b, 14), 96u) << "units per inch";
    unsigned sum = 0;
    // The checksum is the XOR of the ten words at bytes 0 to 18; the eleventh word, at byte 20,
    // stores it.
    for (std::size_t i = 0; i < 20; i += 2)
        sum ^= Word(b, i);
    EXPECT_EQ(Word(b, 20), sum) << "checksum";
    EXPECT_EQ(Word(b, 22), 1u);
    EXPECT_EQ(Word(b, 24), 9u);
    EXPECT_EQ(Word(b, 26), 0x0300u) << "header version";
    // The header gives the size in 16-bit words and leaves out the 22 bytes of the placeable
    // header, hence the factor 2 and the subtraction.
    EXPECT_EQ((Word(b, 28) | (Word(b, 30) << 16)) * 2u, b.size() - 22u) << "size in words";
    // The length 6 is given because a plain literal would stop at its first zero byte. The record
    // is its own size, 3 words, and function number 0.
    EXPECT_EQ(b.substr(b.size() - 6), std::string("\x03\x00\x00\x00\x00\x00", 6)) << "end record";

    const QString reader = QStandardPaths::findExecutable("wmf2svg");
    // The check for the reader comes after the byte checks, so those run on a machine without it
    // too.
    if (reader.isEmpty())
        GTEST_SKIP() << "wmf2svg (Debian libwmf-bin) is not installed: the metafile is not read back";
    const std::string svg = Path("chart.svg");
    QProcess p;
    p.start(reader, {"-o", QString::fromStdString(svg), QString::fromStdString(name)});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const std::string text = ReadAll(svg);
    EXPECT_NE(text.find("Spectrum Title"), std::string::npos) << "the title text";
    // The stroke colours of the polylines the reader wrote; it names the
    // colours it knows by name.
    std::set<std::string> strokes;
    for (std::size_t at = text.find("<polyline"); at != std::string::npos; at = text.find("<polyline", at + 1)) {
        const std::size_t end = text.find("/>", at);
        const std::size_t s = text.find("stroke:", at);
        // The search for "stroke:" can run past the end of this element into a later one, whose
        // colour must not be counted here.
        if (s == std::string::npos || s > end)
            continue;
        // The colour starts 7 characters on, after "stroke:", and ends at a semicolon or the
        // closing quote: "stroke:lime;" gives "lime".
        const std::size_t e = text.find_first_of(";\"", s);
        strokes.insert(text.substr(s + 7, e - s - 7));
    }
    auto has = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (strokes.count(n))
                return true;
        return false;
    };
    EXPECT_TRUE(has({"lime", "#00ff00", "rgb(0,255,0)"})) << "a lime polyline";
    EXPECT_TRUE(has({"red", "#ff0000", "rgb(255,0,0)"})) << "a red polyline";
    // The legend is hidden in SetUp, and the two checks above show that colours are found, so a
    // missing blue means the inactive series was not drawn.
    EXPECT_FALSE(has({"blue", "#0000ff", "rgb(0,0,255)"})) << "no polyline of the inactive series";
}

TEST_F(ChartPictureTest, TheClipboardGetsPngSvgAndTheMetafileBytes)
{
    chart->CopyToClipboardMetafile(true);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat("image/png"));
    const QByteArray wmf = data->data("image/x-wmf");
    // The clipboard must hold the very bytes that the chart gives for its metafile, not merely a
    // similar picture.
    EXPECT_EQ(wmf.toStdString(), chart->MetafileBytes());
    const QString svg = QString::fromUtf8(data->data("image/svg+xml"));
    EXPECT_TRUE(svg.contains("Spectrum Title"));
    EXPECT_TRUE(svg.contains("stroke=\"#00ff00\""));
}

TEST(Clipboard, PlainTextGoesThroughTheHandleCalls)
{
    const std::string text = "2.000000\t3.000000\n";
    // The calls go in the order open, empty, set, close, and the clipboard stays taken until the
    // close.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr)) << "one caller at a time";
    ASSERT_TRUE(EmptyClipboard());
    // One byte more than the text, for the zero that ends CF_TEXT.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 1);
    ASSERT_NE(block, nullptr);
    // A movable block is a handle, not an address: it has to be locked to get a pointer to write
    // through, and unlocked before it is handed over.
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    // By the Win32 rule the clipboard owns the block once this succeeds, so the test does not free
    // it.
    EXPECT_NE(SetClipboardData(CF_TEXT, block), nullptr);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(ClipboardText(), text);
    EXPECT_FALSE(CloseClipboard()) << "closing twice";
}

TEST_F(ChartPictureTest, EachPrintJobIsOneLandscapePage)
{
    const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo");
    int jobs = 0;
    // The chart asks the hook for a file name at each print job, so the counter gives job1.pdf to
    // job3.pdf and counts the jobs as well.
    SetChartPrintFileHook([&] { return Path(("job" + std::to_string(++jobs) + ".pdf").c_str()); });
    chart->SetPrintMargins(TRect{0, 0, 0, 0});
    chart->PrintLandscape();
    chart->PrintLandscape();
    chart->Print();
    // The hook refers to the local counter, so it is taken out before the test can return.
    SetChartPrintFileHook(nullptr);
    ASSERT_EQ(jobs, 3);
    if (pdfinfo.isEmpty())
        GTEST_SKIP() << "pdfinfo (Debian poppler-utils) is not installed: the printed files are not read back";
    for (int job = 1; job <= 3; ++job) {
        QProcess p;
        p.start(pdfinfo, {QString::fromStdString(Path(("job" + std::to_string(job) + ".pdf").c_str()))});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // Kept in a variable because the matches in m point into this string.
        const std::string info = p.readAllStandardOutput().toStdString();
        std::smatch m;
        ASSERT_TRUE(std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) << info;
        EXPECT_EQ(m[1], "1") << job;
        ASSERT_TRUE(std::regex_search(info, m, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+)"))) << info;
        const double w = std::stod(m[1]), h = std::stod(m[2]);
        // Jobs 1 and 2 came from PrintLandscape and job 3 from Print, so only the last must be
        // higher than wide.
        if (job < 3)
            EXPECT_GT(w, h) << "landscape, job " << job;
        else
            EXPECT_LT(w, h) << "portrait, job " << job;
    }
}

// The viewers' "Print": the dialog, then one landscape job per copy.
TEST_F(ChartPictureTest, APrintCommandPrintsOneJobPerCopyAndNothingWhenCancelled)
{
    int jobs = 0;
    SetChartPrintFileHook([&] { return Path(("copy" + std::to_string(++jobs) + ".pdf").c_str()); });
    TPrintDialog dialog(&form);
    auto print = [&] {
        // A false result is a cancelled dialog: the command returns before it touches the margins
        // or prints.
        if (!dialog.Execute())
            return;
        chart->SetPrintMargins(TRect{0, 0, 0, 0});
        for (int i = 0; i < dialog.Copies(); ++i)
            chart->PrintLandscape();
    };
    // No answer has been queued yet, and the dialog then counts as cancelled.
    print();
    EXPECT_EQ(jobs, 0) << "a cancelled dialog prints nothing";
    // The copies are what the user asked for in the dialog.
    ScriptedDialogs().QueuePrint(true, 3);
    print();
    SetChartPrintFileHook(nullptr);
    // Three copies were queued, and the loop starts one job for each, so the hook ran three times.
    EXPECT_EQ(jobs, 3);
    EXPECT_EQ(chart->PrintMargins(), (TRect{0, 0, 0, 0}));
    for (int job = 1; job <= 3; ++job)
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(Path(("copy" + std::to_string(job) + ".pdf").c_str()))));
}

}  // namespace
