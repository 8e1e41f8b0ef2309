// Custom function files: round trips, saving over a longer function, the
// reader's stops and defaults, and hostile files refused with their line.
#include "generator/FunFile.h"

#include "generator/Custom.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test works in a folder of its own under the system's temporary directory and reaches its
// files through PathOf and Write. TearDown deletes that folder with whatever a test left in it, so
// no test has to clean up by itself.
class FunFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test name keeps the tests of one run apart. The seed may be the same in two runs, so
        // the name can repeat.
        dir_ = fs::temp_directory_path() /
               ("korvelle_fun_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed never reached TearDown. Its old files would survive
        // create_directories, which accepts an existing folder, so they go first.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
    std::string Write(const std::string& name, const std::string& text) const
    {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the path is returned. Binary mode keeps CR LF pairs and zero bytes exactly as the
        // test gave them.
        std::ofstream(PathOf(name), std::ios::binary) << text;
        return PathOf(name);
    }
    // A file that cannot be opened gives an empty string, in which every "section is absent" check
    // would pass. Callers therefore assert that the write succeeded before searching the text.
    std::string Slurp(const std::string& path) const
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static TWave Harmonic(const std::string& name, double frequency, double amplitude, std::int32_t amplitudeInt)
    {
        TWave w;
        // Clear comes before the assignments: it gives the fields without a parameter, such as the
        // phase and the modulation, a defined value, and called later it would wipe the four set
        // here.
        w.Clear();
        w.Name = name;
        w.Frequency = frequency;
        w.Amplitude = amplitude;
        w.AmplitudeInt = amplitudeInt;
        return w;
    }
    fs::path dir_;
};

}  // namespace

TEST_F(FunFileTest, ThreeHarmonicsRoundTripWithEveryField)
{
    FunFunction f;
    // The name holds commas and square brackets, the characters of a section header, and must
    // still come back as one plain value.
    f.Harmonics.push_back(Harmonic("Const,[0.00][0][1000]", 1000, 0, 65535));
    // The amplitude has no exact binary form and is compared with EXPECT_EQ below, so the writer
    // must print enough digits: with six decimals it would come back as -9.542425 and fail.
    TWave b = Harmonic("second", 3000.125, -9.5424250943932, 21844);
    b.Phase = -90;
    b.PhaseAmp = 45.5;
    b.FrequencyAmp = 2.75;
    b.PercModulation = 37.5;
    b.TypeOfAmplitude = 3;
    b.AmplitudeScale = 1;
    f.Harmonics.push_back(b);
    f.Harmonics.push_back(Harmonic("third", 5000, 0.1, 13107));
    // These three differ from 0, 1 and 256, the values the reader fills in without a [Type]
    // section, so a key that was not written would show.
    f.DbPerc = 1;
    f.TimeDiv = 7;
    f.Amp = 33;
    std::string error;
    ASSERT_TRUE(WriteFunFile(PathOf("three.fun"), f, &error)) << error;
    const std::string text = Slurp(PathOf("three.fun"));
    // Sections count from 0, so three harmonics end at [Harm2].
    EXPECT_NE(text.find("[Harm2]"), std::string::npos);
    EXPECT_EQ(text.find("[Harm3]"), std::string::npos);
    EXPECT_LT(text.find("[Harm2]"), text.find("[Type]")) << "harmonics first, then [Type]";
    // The writer fills a neighbour file with this suffix and renames it over the target; after a
    // successful save it must be gone.
    EXPECT_FALSE(fs::exists(PathOf("three.fun.tmp~")));

    const FunReadResult r = ReadFunFile(PathOf("three.fun"));
    ASSERT_EQ(r.Status, FunReadStatus::Ok) << r.Message;
    // An assertion, because the loop indexes three harmonics and would run past the end of a
    // shorter list.
    ASSERT_EQ(r.Function.Harmonics.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const TWave& a = f.Harmonics[i];
        const TWave& c = r.Function.Harmonics[i];
        EXPECT_EQ(c.Name, a.Name);
        EXPECT_EQ(c.Amplitude, a.Amplitude);
        EXPECT_EQ(c.AmplitudeInt, a.AmplitudeInt);
        EXPECT_EQ(c.AmplitudeScale, a.AmplitudeScale);
        EXPECT_EQ(c.Phase, a.Phase);
        EXPECT_EQ(c.Frequency, a.Frequency);
        EXPECT_EQ(c.PhaseAmp, a.PhaseAmp);
        EXPECT_EQ(c.FrequencyAmp, a.FrequencyAmp);
        EXPECT_EQ(c.PercModulation, a.PercModulation);
        EXPECT_EQ(c.TypeOfAmplitude, a.TypeOfAmplitude);
    }
    // Every [Type] key is written, so a file saved under a new name keeps
    // the preview settings.
    EXPECT_EQ(r.Function.DbPerc, 1);
    EXPECT_EQ(r.Function.TimeDiv, 7);
    EXPECT_EQ(r.Function.Amp, 33);
}

TEST_F(FunFileTest, ThreeSavedOverTenLeaveNoLongerSections)
{
    FunFunction ten;
    for (int i = 0; i < 10; ++i)
        ten.Harmonics.push_back(Harmonic("h" + std::to_string(i), 100.0 * (i + 1), 0, 1));
    // The error text is optional: a null pointer is accepted in its place.
    ASSERT_TRUE(WriteFunFile(PathOf("f.fun"), ten, nullptr));
    ten.Harmonics.resize(3);
    ASSERT_TRUE(WriteFunFile(PathOf("f.fun"), ten, nullptr));
    const std::string text = Slurp(PathOf("f.fun"));
    // Saving has to replace the file, not update keys in it. With [Harm3] to [Harm9] left over,
    // the reader would run on past [Harm2] and return ten harmonics.
    for (int i = 3; i < 10; ++i)
        EXPECT_EQ(text.find("[Harm" + std::to_string(i) + "]"), std::string::npos) << i;
    EXPECT_EQ(ReadFunFile(PathOf("f.fun")).Function.Harmonics.size(), 3u);
    // An empty function is only [Type].
    ASSERT_TRUE(WriteFunFile(PathOf("f.fun"), FunFunction{}, nullptr));
    // The search text has no number or closing bracket, so it matches a harmonic section of any
    // index.
    EXPECT_EQ(Slurp(PathOf("f.fun")).find("[Harm"), std::string::npos);
    const FunReadResult empty = ReadFunFile(PathOf("f.fun"));
    // A lone [Type] is enough to count as a custom function file, so zero harmonics is a valid
    // result and not NotAFunction.
    EXPECT_EQ(empty.Status, FunReadStatus::Ok);
    EXPECT_TRUE(empty.Function.Harmonics.empty());
}

TEST_F(FunFileTest, ReaderStopsAtTheFirstUnnamedSectionAndFillsDefaults)
{
    // [Harm2] has a frequency but no name, which ends the list without an error; [Harm3] is named
    // and still not reached.
    const std::string path = Write("gap.fun",
                                   "[Harm0]\r\nName=only a name\r\n"
                                   "[Harm1]\r\nName=b\r\nFrequency=2000\r\n"
                                   "[Harm2]\r\nFrequency=3000\r\n"
                                   "[Harm3]\r\nName=never read\r\n");
    const FunReadResult r = ReadFunFile(path);
    ASSERT_EQ(r.Status, FunReadStatus::Ok) << r.Message;
    ASSERT_EQ(r.Function.Harmonics.size(), 2u);
    const TWave& a = r.Function.Harmonics[0];
    EXPECT_EQ(a.Name, "only a name");
    EXPECT_EQ(a.Amplitude, 0);
    EXPECT_EQ(a.AmplitudeInt, 0);
    // Not every default is zero: a missing Frequency or FrequencyAmp reads as 1000 and a missing
    // PercModulation as 100.
    EXPECT_EQ(a.Frequency, 1000);
    EXPECT_EQ(a.FrequencyAmp, 1000);
    EXPECT_EQ(a.PercModulation, 100);
    EXPECT_EQ(a.TypeOfAmplitude, 0);
    EXPECT_EQ(r.Function.Harmonics[1].Frequency, 2000);
    // No [Type]: the defaults.
    EXPECT_EQ(r.Function.DbPerc, 0);
    EXPECT_EQ(r.Function.TimeDiv, 1);
    EXPECT_EQ(r.Function.Amp, 256);
}

TEST_F(FunFileTest, AtMostTheTableIsRead)
{
    // The 120 sections are all named and have no gap, so only the table's size can end the
    // reading.
    std::string text;
    for (int i = 0; i < 120; ++i)
        text += "[Harm" + std::to_string(i) + "]\nName=n" + std::to_string(i) + "\n";
    EXPECT_EQ(ReadFunFile(Write("many.fun", text)).Function.Harmonics.size(), static_cast<std::size_t>(WaveTableSize));
}

TEST_F(FunFileTest, HostileFilesAreRefusedWithTheirLine)
{
    // A bad value is reported as this fixed text, then the line, section, key and value as
    // written. Only the file's name appears, not its folder.
    const std::string bad = "Error reading .fun file. Check your function definition.\nx.fun, ";
    struct Case {
        std::string text;
        FunReadStatus status;
        std::string message;
    };
    const Case cases[] = {
        {"", FunReadStatus::NotAFunction, "x.fun is not a custom function file. Nothing was changed."},
        {"[Generator]\nLevel=3\n", FunReadStatus::NotAFunction,
         "x.fun is not a custom function file. Nothing was changed."},
        {std::string("\x89PNG\r\n\x1a\n\0\x01garbage", 17), FunReadStatus::NotAFunction,
         "x.fun is not a custom function file. Nothing was changed."},
        {"[Harm0]\nName=a\n[Harm1]\nName=b\nAmplitude=1\nPhase=0\n\nFrequency=abc\n", FunReadStatus::BadValue,
         bad + "Line 8: [Harm1] Frequency=abc"},
        {"[Harm0]\nName=a\nTypeOfAmplitude=4\n", FunReadStatus::BadValue, bad + "Line 3: [Harm0] TypeOfAmplitude=4"},
        {"[Harm0]\nName=a\nTypeOfAmplitude=-1\n", FunReadStatus::BadValue,
         bad + "Line 3: [Harm0] TypeOfAmplitude=-1"},
        {"[Harm0]\nName=a\nAmplitudeInt=1.5\n", FunReadStatus::BadValue, bad + "Line 3: [Harm0] AmplitudeInt=1.5"},
        {"[Harm0]\nName=a\nAmplitudeInt=99999999999\n", FunReadStatus::BadValue,
         bad + "Line 3: [Harm0] AmplitudeInt=99999999999"},
        {"[Harm0]\nName=a\nPhase=nan\n", FunReadStatus::BadValue, bad + "Line 3: [Harm0] Phase=nan"},
        {"[Harm0]\nName=a\nFrequency=1e999\n", FunReadStatus::BadValue, bad + "Line 3: [Harm0] Frequency=1e999"},
        {"[Harm0]\nName=a\nFrequency=1,5\n", FunReadStatus::BadValue, bad + "Line 3: [Harm0] Frequency=1,5"},
        {"[Type]\nDB_PERC=x\n", FunReadStatus::BadValue, bad + "Line 2: [Type] DB_PERC=x"},
        // Spaces around values, and a [Type] alone, are fine.
        {"[Type]\nTimeDiv = 4 \n", FunReadStatus::Ok, ""},
    };
    for (const Case& c : cases) {
        // The cases share one file name, so a failure is identified by the file text printed here.
        SCOPED_TRACE(c.text);
        const FunReadResult r = ReadFunFile(Write("x.fun", c.text));
        EXPECT_EQ(r.Status, c.status);
        EXPECT_EQ(r.Message, c.message);
    }
    // A file that cannot be opened has its own status, and its message carries the system's reason
    // instead of a line number.
    const FunReadResult missing = ReadFunFile(PathOf("absent.fun"));
    EXPECT_EQ(missing.Status, FunReadStatus::CannotOpen);
    EXPECT_EQ(missing.Message, "Cannot open absent.fun: No such file or directory.");
}

TEST_F(FunFileTest, FailedSaveReportsAndKeepsTheOldFile)
{
    FunFunction f;
    f.Harmonics.push_back(Harmonic("a", 1000, 0, 1));
    std::string error;
    // The parent folders do not exist, and the writer must fail rather than create them.
    EXPECT_FALSE(WriteFunFile(PathOf("no/such/folder/f.fun"), f, &error));
    EXPECT_FALSE(error.empty());
    // The target is a folder holding a file: the rename over it fails and
    // nothing inside is lost.
    fs::create_directories(PathOf("taken.fun"));
    Write("taken.fun/keep", "whole");
    // Emptied so that the next check proves the second failure set its own text.
    error.clear();
    EXPECT_FALSE(WriteFunFile(PathOf("taken.fun"), f, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Slurp(PathOf("taken.fun/keep")), "whole");
    // When the rename fails the writer must also remove its temporary file.
    EXPECT_FALSE(fs::exists(PathOf("taken.fun.tmp~")));
}

TEST_F(FunFileTest, StoringReplacesTheWholeTable)
{
    // WAVE is shared by the whole program: it needs its storage before any entry is touched, and
    // clearing it removes what earlier tests may have left.
    AllocateWaveTable();
    ClearWaveTable();
    for (int i = 0; i < 10; ++i)
        WAVE[i] = Harmonic("old" + std::to_string(i), 50, 0, 1);
    FunFunction f;
    f.Harmonics.push_back(Harmonic("a", 1000, 0, 2));
    f.Harmonics.push_back(Harmonic("b", 3000, 0, 3));
    StoreFunctionInTable(f, WAVE);
    EXPECT_EQ(WAVE[1].Name, "b");
    // Entry 2 is the first after the new function and 9 the last old one; together they show that
    // the whole tail is emptied, not just one entry as an end mark.
    EXPECT_TRUE(WAVE[2].Name.empty());
    EXPECT_TRUE(WAVE[9].Name.empty());
    EXPECT_EQ(FunctionFromTable(WAVE).Harmonics.size(), 2u);
    // The table outlives this test, so it is left empty for the next one.
    ClearWaveTable();
}

TEST_F(FunFileTest, ShippedExampleHoldsThreeOddHarmonicsOf1000Hz)
{
    // Read from the source tree, not from the temporary folder, so a change to the shipped example
    // must be matched here.
    const FunReadResult r = ReadFunFile(std::string(KORVELLE_SOURCE_DIR) + "/WaveForm/Example.fun");
    ASSERT_EQ(r.Status, FunReadStatus::Ok) << r.Message;
    ASSERT_EQ(r.Function.Harmonics.size(), 3u);
    const double frequencies[] = {1000, 3000, 5000};
    // Half, a sixth and a tenth of full scale at 16 bits: 1, 1/3, 1/5.
    const std::int32_t steps[] = {32767, 10922, 6553};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r.Function.Harmonics[i].Frequency, frequencies[i]);
        // The steps are cut, not rounded up: 32767 / 3 = 10922.3 gives 10922 and 32767 / 5 =
        // 6553.4 gives 6553.
        EXPECT_EQ(r.Function.Harmonics[i].AmplitudeInt, steps[i]);
        EXPECT_EQ(r.Function.Harmonics[i].TypeOfAmplitude, 0);
    }
    // The -6.02 in the name is the same half of full scale in decibels: 20 * log10(0.5).
    EXPECT_EQ(r.Function.Harmonics[0].Name, "Const,[-6.02][0][1000]");
}
