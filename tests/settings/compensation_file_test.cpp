// The .cmp reader on the files people bring (makers' headers, CR LF,
// comments, repeated and bad lines, far too many points) and the writer's
// round trip and failure.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Compensation.h"
#include "settings/CompensationFile.h"
#include "vcl/FileRules.h"
#include "vcl/SysUtils.h"

namespace {

// One row of the table. The points are listed as the reader returns them, so sorted by frequency,
// and the line numbers start at 1. The text is a std::string because a row may hold NUL bytes.
struct ReaderCase {
    const char* name;
    std::string text;
    std::vector<std::pair<double, double>> points;  // expected, in order
    std::vector<int> noted;                          // line numbers noted, in order
};

std::vector<ReaderCase> ReaderCases()
{
    // The row with NUL bytes passes its length, 3 lines of 6 bytes = 18, because a string built
    // from the bare literal would end at the first NUL and lose the last point.
    return {
        {"plain tab separated", "20\t-1.5\n1000\t0\n20000\t3.25\n", {{20, -1.5}, {1000, 0}, {20000, 3.25}}, {}},
        {"CR LF and no final line end", "20 -1\r\n1000 0\r\n2000 1", {{20, -1}, {1000, 0}, {2000, 1}}, {}},
        {"maker's header, then phase column",
         "Sens Factor =-1.23dB, SERNO: 123\nFreq(Hz)\tSPL(dB)\tPhase\n31.5\t-2.1\t12\n1000\t0\t0\n",
         {{31.5, -2.1}, {1000, 0}},
         {}},
        {"comments of all three kinds and blank lines",
         "; made by hand\n\n# another\n100 1 ; trailing\n\\ backslash comment\n   \n200 2 # tail\n",
         {{100, 1}, {200, 2}},
         {}},
        {"comma separated, with blanks around the comma", "100,1\n200 , 2\n300,\t3\n", {{100, 1}, {200, 2}, {300, 3}}, {}},
        {"two commas make a line unreadable", "100,1\n200,,2\n300,3\n", {{100, 1}, {300, 3}}, {2}},
        {"unsorted points are sorted", "1000 3\n10 1\n100 2\n", {{10, 1}, {100, 2}, {1000, 3}}, {}},
        {"a repeated frequency keeps the later level", "20 1\n50 2\n50 5\n100 3\n", {{20, 1}, {50, 5}, {100, 3}}, {3}},
        {"later bad lines are noted and skipped", "100 1\nabc\n200\n-5 3\n0 4\n300 2\n", {{100, 1}, {300, 2}}, {2, 3, 4, 5}},
        {"a frequency of 0 or less before the first point is noted", "-10 1\n100 2\n", {{100, 2}}, {1}},
        {"fractional frequencies and exponents", "31.5 -0.5\n1.25e3 1E-1\n", {{31.5, -0.5}, {1250, 0.1}}, {}},
        {"a decimal comma is not a number", "100 1,5\n", {{100, 1}}, {}},
        {"infinities and NaN are not numbers", "100 1\n200 inf\nnan 3\n300 1e5000\n", {{100, 1}}, {2, 3, 4}},
        {"empty file", "", {}, {}},
        {"only text", "Freq dB\nnothing here\n", {}, {}},
        {"a line of any length", "100 1 " + std::string(100000, 'x') + "\n200 2\n", {{100, 1}, {200, 2}}, {}},
        {"NUL bytes and high bytes", std::string("100 1\n\0\xff\xfe 3\n200 2\n", 18), {{100, 1}, {200, 2}}, {2}},
    };
}

// "1,5" splits into the fields 1 and 5, so the level is 1: the comma is a
// separator, never a decimal mark, and the third field is ignored.

std::string FreshFolder()
{
    // mkdtemp writes the folder's real name over the six X, so this must be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/korvelle-cmp-XXXXXX";
    // An empty name reports the failure, and SetUp turns it into a fatal one before a test could
    // write to a path like "/case.cmp".
    if (!::mkdtemp(name))
        return {};
    return name;
}

// Each test works in a folder of its own, so the tests can reuse short file names without meeting
// each other's files.
class CompensationFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = FreshFolder();
        ASSERT_FALSE(folder_.empty());
        // The separator is shared state outside the fixture. It is set here and again in TearDown,
        // so a test that switches to the comma cannot change the ones after it.
        SetDecimalSeparator('.');
    }
    void TearDown() override
    {
        SetDecimalSeparator('.');
        std::filesystem::remove_all(folder_);
    }
    std::string Write(const char* name, const std::string& bytes) const
    {
        const std::string path = folder_ + "/" + name;
        // Binary mode keeps CR LF and NUL bytes as given. The unnamed stream is destroyed at the
        // end of this statement, so the file is flushed and closed before its path is handed out.
        // An existing file is truncated, which lets the reader table use one name for all its
        // rows.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string folder_;
};

}  // namespace

TEST_F(CompensationFileTest, ReaderTable)
{
    for (const ReaderCase& c : ReaderCases()) {
        SCOPED_TRACE(c.name);
        const CompensationCurve curve = ReadCompensationCurve(Write("case.cmp", c.text));
        // A file without a usable point says so; one with points has no error.
        EXPECT_EQ(curve.Error, c.points.empty() ? "it holds no line of frequency and level" : "") << curve.Error;
        // The count is asserted before the loop indexes the points, since a shorter result would
        // be read past its end.
        ASSERT_EQ(curve.Points.size(), c.points.size());
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            // The values are narrowed to double and compared within a few units in the last place,
            // because a decimal such as 0.1 has no exact binary form.
            EXPECT_DOUBLE_EQ(double(curve.Points[i].Frequency), c.points[i].first) << i;
            EXPECT_DOUBLE_EQ(double(curve.Points[i].Level), c.points[i].second) << i;
        }
        std::vector<int> noted;
        for (const CompensationLineNote& n : curve.Notes)
            noted.push_back(n.Line);
        EXPECT_EQ(noted, c.noted);
    }
}

TEST_F(CompensationFileTest, TenThousandPointsKeepTheFirst9994AndNoteTheRest)
{
    std::string text;
    for (int i = 1; i <= 10000; ++i)
        text += std::to_string(i) + "\t" + std::to_string(i % 7) + "\n";
    const CompensationCurve curve = ReadCompensationCurve(Write("many.cmp", text));
    ASSERT_EQ(curve.Points.size(), 9994u);
    EXPECT_EQ(double(curve.Points.back().Frequency), 9994);
    ASSERT_EQ(curve.Notes.size(), 6u);
    EXPECT_TRUE(curve.Notes[0].BeyondLimit);
    EXPECT_EQ(curve.Notes[0].Line, 9995);

    // Into the main window's arrays: 9994 points, nothing past entry 9994.
    std::vector<extended> f(10000, -1), l(10000, -1);
    // Points go into entries 1 to 9994 and entry 0 is not counted. The fill value -1 in entry 9995
    // shows that the copy stopped there.
    EXPECT_EQ(ReadCompensationPoints(f.data(), l.data(), folder_ + "/many.cmp"), 9994);
    EXPECT_EQ(double(f[9994]), 9994);
    EXPECT_EQ(double(l[9994]), 9994 % 7);
    EXPECT_EQ(double(f[9995]), -1);
}

TEST_F(CompensationFileTest, MissingEmptyAndUnusableFilesGiveTheFourDefaultPoints)
{
    // A file with only a header opens without trouble but yields no point, so it must end in the
    // same defaults as a file that cannot be read.
    const std::string empty = Write("empty.cmp", "Frequency Level\n");
    std::filesystem::create_directory(folder_ + "/folder.cmp");
    for (const std::string& path : {folder_ + "/missing.cmp", empty, folder_ + "/folder.cmp"}) {
        SCOPED_TRACE(path);
        // The fill value 7 differs from each default, so entry 5 still holding it proves that four
        // entries were written and no more.
        std::vector<extended> f(10000, 7), l(10000, 7);
        // The result is 0 although four points were stored: it counts the points taken from the
        // file, which lets a caller tell defaults from a real curve.
        EXPECT_EQ(ReadCompensationPoints(f.data(), l.data(), path), 0);
        EXPECT_EQ(double(f[1]), 10);
        EXPECT_EQ(double(f[2]), 100);
        EXPECT_EQ(double(f[3]), 1000);
        EXPECT_EQ(double(f[4]), 10000);
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(double(l[i]), 0);
        EXPECT_EQ(double(f[5]), 7);
    }
    EXPECT_FALSE(ReadCompensationCurve(folder_ + "/missing.cmp").Error.empty());
    EXPECT_FALSE(ReadCompensationCurve(folder_ + "/folder.cmp").Error.empty());
}

TEST_F(CompensationFileTest, FilesBeyondTheSizeLimitAreRefusedUnread)
{
    const std::string path = folder_ + "/huge.cmp";
    {
        std::ofstream out(path, std::ios::binary);
        out << "100 1\n";
    }
    // This lengthens the file to one byte past the limit without writing the data. The valid point
    // at its start would be returned if the reader looked inside, so an empty curve shows that the
    // size alone decided.
    ASSERT_EQ(::truncate(path.c_str(), file_rules::CompensationCap + 1), 0);
    const CompensationCurve curve = ReadCompensationCurve(path);
    EXPECT_TRUE(curve.Points.empty());
    EXPECT_NE(curve.Error.find("16 MiB"), std::string::npos);
}

TEST_F(CompensationFileTest, TheDisplayDecimalCommaDoesNotChangeReading)
{
    SetDecimalSeparator(',');
    const CompensationCurve curve = ReadCompensationCurve(Write("dot.cmp", "31.5 -1.25\n"));
    ASSERT_EQ(curve.Points.size(), 1u);
    EXPECT_DOUBLE_EQ(double(curve.Points[0].Frequency), 31.5);
    EXPECT_DOUBLE_EQ(double(curve.Points[0].Level), -1.25);
}

TEST_F(CompensationFileTest, NotesTextNamesTenLinesAndCountsTheRest)
{
    std::string text = "100 1\n";
    for (int i = 0; i < 12; ++i)
        text += "bad" + std::to_string(i) + "\n";
    text += "100 4\n";
    const std::string path = Write("mic.cmp", text);
    const String notes = CompensationNotesText(ReadCompensationCurve(path), path);
    EXPECT_NE(notes.find("Line 2 of mic.cmp cannot be read: bad0\n"), std::string::npos) << notes;
    EXPECT_NE(notes.find("Line 11 of mic.cmp cannot be read: bad9\n"), std::string::npos) << notes;
    EXPECT_EQ(notes.find("bad10"), std::string::npos) << notes;
    EXPECT_NE(notes.find("... and 3 more"), std::string::npos) << notes;
    EXPECT_TRUE(CompensationNotesText(ReadCompensationCurve(Write("ok.cmp", "1 1\n")), "ok.cmp").empty());

    const std::string repeated = Write("rep.cmp", "50 1\n50 2\n");
    EXPECT_NE(CompensationNotesText(ReadCompensationCurve(repeated), repeated)
                  .find("Line 2 of rep.cmp repeats the frequency of line 1"),
              std::string::npos);
}

TEST_F(CompensationFileTest, BothChannelsWriteFourDecimalsAndReadBack)
{
    // 123.456 Hz must come back as written, not as 123.46.
    const extended f[] = {0, 20, 123.456L, 1000, 19999.9999L};
    // Entry 0 of both arrays is a placeholder that must not reach the file; the count of 4 passed
    // below covers entries 1 to 4.
    const extended l[] = {0, -3.25L, 0.0001L, 0, -12.5L};
    const std::string path = folder_ + "/round.cmp";
    String error;
    ASSERT_TRUE(WriteCompensationFile(path, f, l, 4, error)) << error;
    EXPECT_EQ(ReadAll(path), "20.0000\t-3.2500\n123.4560\t0.0001\n1000.0000\t0.0000\n19999.9999\t-12.5000\n");
    std::vector<extended> rf(10000), rl(10000);
    ASSERT_EQ(ReadCompensationPoints(rf.data(), rl.data(), path), 4);
    for (int i = 1; i <= 4; ++i) {
        // Four decimals are written, so rounding can move a value by at most half of the last one,
        // 0.00005.
        EXPECT_NEAR(double(rf[i]), double(f[i]), 5e-5) << i;
        EXPECT_NEAR(double(rl[i]), double(l[i]), 5e-5) << i;
    }
    // The writer goes through a temporary file beside the target, and a successful write must not
    // leave it behind.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp~"));
}

TEST_F(CompensationFileTest, AFailedWriteSaysWhyAndLeavesTheOldFileWhole)
{
    const std::string path = Write("keep.cmp", "10 1\n");
    const extended f[] = {0, 20};
    const extended l[] = {0, 1};
    String error;
    // A folder that cannot be written: the temporary file cannot be made.
    ASSERT_EQ(::chmod(folder_.c_str(), 0500), 0);
    // Root may write to the folder whatever its mode says, so the result of this attempt is
    // checked for other users only.
    const bool root = ::geteuid() == 0;
    // The result is kept rather than asserted here, so that the folder's mode is put back first
    // and TearDown can delete its contents.
    const bool ok = WriteCompensationFile(path, f, l, 1, error);
    ::chmod(folder_.c_str(), 0700);
    if (!root) {
        EXPECT_FALSE(ok);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(ReadAll(path), "10 1\n");
    }
    // A target inside a missing folder fails for everyone.
    error.clear();
    EXPECT_FALSE(WriteCompensationFile(folder_ + "/no/such/folder.cmp", f, l, 1, error));
    EXPECT_FALSE(error.empty());
}

TEST_F(CompensationFileTest, AConfiguredRecordCountsWhatItsFileGives)
{
    std::vector<extended> f(10001, 0), l(10001, 0);
    TCompensation record;
    record.Frequencies = f.data();
    record.Levels = l.data();
    // PointCount is one more than the number of points, as entry 0 is counted too: 3 points give
    // 4, and the four defaults give 5 even though the load returns 0. With no file name the record
    // is left as it is, so the 7 set below stays.
    record.PointCount = 200;  // stale
    record.FileName = Write("three.cmp", "10 1\n20 2\n30 3\n");
    EXPECT_EQ(LoadCompensationRecord(record), 3);
    EXPECT_EQ(record.PointCount, 4);
    EXPECT_EQ(double(l[3]), 3);
    record.FileName = folder_ + "/gone.cmp";
    EXPECT_EQ(LoadCompensationRecord(record), 0);
    EXPECT_EQ(record.PointCount, 5);
    EXPECT_EQ(double(f[4]), 10000);
    record.FileName.clear();
    record.PointCount = 7;
    EXPECT_EQ(LoadCompensationRecord(record), 0);
    EXPECT_EQ(record.PointCount, 7);
}
