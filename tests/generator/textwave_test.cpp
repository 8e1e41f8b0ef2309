// Text waveforms: whole files of sample pairs, refused lines, the 44100-pair
// limit, and the loaded pairs played at 24 bits.
#include "generator/TextWaveform.h"

#include "GeneratorTestSupport.h"
#include "generator/LoopPlayback.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives each test a scratch directory of its own under the system's temporary one, set up after
// the base fixture and removed before it.
class TextWaveTest : public generator_test::GeneratorFixture {
protected:
    void SetUp() override
    {
        GeneratorFixture::SetUp();
        // The running test's name is part of the path, so two tests of this fixture never share a
        // directory.
        dir_ = fs::temp_directory_path() /
               ("korvelle_text_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was cut short may have left files behind; MissingFileIsReported relies on
        // starting with an empty directory.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        fs::remove_all(dir_);
        GeneratorFixture::TearDown();
    }
    // The name is fixed because the expected messages quote "wave.txt". A second call in one test
    // replaces the first file, so read each result before writing again.
    std::string Write(const std::string& text) const
    {
        const std::string path = (dir_ / "wave.txt").string();
        // Binary mode keeps CR LF and control bytes exactly as given. The temporary stream closes
        // at the end of the statement, so the text is on disk before the path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    fs::path dir_;
};

// Pair i is (i, -i), so a loaded value tells its own position in the file: a count of 3 gives 0 0,
// 1 -1, 2 -2.
std::string ManyPairs(int count, const char* separator)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += std::to_string(i) + " " + std::to_string(-i) + separator;
    return s;
}

}  // namespace

TEST_F(TextWaveTest, FilesAndWhatTheyLoad)
{
    const std::string refused = " of wave.txt does not hold pairs of whole numbers: ";
    struct Case {
        const char* name;
        std::string text;
        TextWaveStatus status;
        std::vector<std::int32_t> left, right;
        std::string message;
    };
    // A refused case expects both channels empty, even when good lines came before the bad one.
    // The binary text is built with an explicit length of 4, as its leading zero byte would
    // otherwise end it.
    const Case cases[] = {
        {"three lines", "1 2\n-3 4\n5 -6\n", TextWaveStatus::Ok, {1, -3, 5}, {2, 4, -6}, ""},
        {"one line against many", "1 2 -3 4\t5 -6", TextWaveStatus::Ok, {1, -3, 5}, {2, 4, -6}, ""},
        {"CR LF and blank lines", "\r\n1 2\r\n\r\n  -3\t4  \r\n5 -6\r\n\r\n", TextWaveStatus::Ok, {1, -3, 5}, {2, 4, -6},
         ""},
        {"plus signs and extremes", "+7 -2147483648\n2147483647 0\n", TextWaveStatus::Ok, {7, 2147483647},
         {-2147483648LL, 0}, ""},
        {"empty", "", TextWaveStatus::Empty, {}, {}, "wave.txt holds no sample pairs. The waveform was not loaded."},
        {"blank", " \r\n\n", TextWaveStatus::Empty, {}, {},
         "wave.txt holds no sample pairs. The waveform was not loaded."},
        {"three integers", "1 2\n3\n", TextWaveStatus::BadLine, {}, {}, "Line 2" + refused + "3. The waveform was not loaded."},
        {"a word", "1 2\n3 4\n5 6\n7 8\n12 abc\n9 10\n", TextWaveStatus::BadLine, {}, {},
         "Line 5" + refused + "12 abc. The waveform was not loaded."},
        {"a word first", "left right\n1 2\n", TextWaveStatus::BadLine, {}, {},
         "Line 1" + refused + "left right. The waveform was not loaded."},
        {"a fraction", "1 2.5\n", TextWaveStatus::BadLine, {}, {}, "Line 1" + refused + "1 2.5. The waveform was not loaded."},
        {"beyond 32 bits", "1 2\n99999999999 0\n", TextWaveStatus::BadLine, {}, {},
         "Line 2" + refused + "99999999999 0. The waveform was not loaded."},
        {"a lone sign", "1 -\n", TextWaveStatus::BadLine, {}, {}, "Line 1" + refused + "1 -. The waveform was not loaded."},
        {"binary", std::string("\0\x01\x02\xff", 4), TextWaveStatus::BadLine, {}, {},
         "Line 1" + refused + "???\xff. The waveform was not loaded."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextWaveResult r = ReadTextWaveform(Write(c.text));
        EXPECT_EQ(r.Status, c.status);
        EXPECT_EQ(r.Left, c.left);
        EXPECT_EQ(r.Right, c.right);
        EXPECT_EQ(r.Message, c.message);
        // Ok is the only loaded status in this table; a truncated file counts as loaded too, as
        // the next test shows.
        EXPECT_EQ(r.Loaded(), c.status == TextWaveStatus::Ok);
    }
}

TEST_F(TextWaveTest, MoreThanASecondLoadsTheFirst44100)
{
    const TextWaveResult r = ReadTextWaveform(Write(ManyPairs(50000, "\n")));
    EXPECT_EQ(r.Status, TextWaveStatus::Truncated);
    EXPECT_TRUE(r.Loaded());
    ASSERT_EQ(r.Left.size(), 44100u);
    ASSERT_EQ(r.Right.size(), 44100u);
    // Pairs count from 0, so 44099 in last place shows that the start of the file was kept, not
    // its end.
    EXPECT_EQ(r.Left.back(), 44099);
    EXPECT_EQ(r.Right.back(), -44099);
    EXPECT_EQ(r.PairsInFile, 50000u);
    EXPECT_EQ(r.Message, "wave.txt holds 50000 pairs; the first 44100 were loaded.");
    // Exactly 44100 is no notice.
    const TextWaveResult exact = ReadTextWaveform(Write(ManyPairs(44100, " ")));
    EXPECT_EQ(exact.Status, TextWaveStatus::Ok);
    EXPECT_EQ(exact.Left.size(), 44100u);
    EXPECT_TRUE(exact.Message.empty());
}

TEST_F(TextWaveTest, MissingFileIsReported)
{
    const TextWaveResult r = ReadTextWaveform((dir_ / "absent.txt").string());
    EXPECT_EQ(r.Status, TextWaveStatus::CannotOpen);
    EXPECT_FALSE(r.Loaded());
    EXPECT_EQ(r.Message, "Cannot open absent.txt: No such file or directory.");
}

TEST_F(TextWaveTest, TwentyFourBitExtremesPlayAsFullScaleWordsAndBeyondSaturates)
{
    const TextWaveResult r = ReadTextWaveform(Write("8388607 -8388608\n9000000 -9000000\n"));
    ASSERT_TRUE(r.Loaded());
    LoopRequest q;
    q.Code = LoopTextWave;
    q.AL = q.AR = 1;
    q.N = static_cast<std::int32_t>(r.Left.size());
    q.BitDepth = 24;
    // The request holds plain pointers into the vectors of r, so r must stay alive and unchanged
    // until the synthesis has run.
    q.TextLeft = r.Left.data();
    q.TextRight = r.Right.data();
    std::string error;
    const auto buffer = SynthesiseLoopBuffer(q, &error);
    ASSERT_NE(buffer, nullptr) << error;
    // Two stereo frames of 32-bit words make the 16 bytes copied below; fewer frames would let the
    // copy read past the buffer.
    ASSERT_EQ(buffer->Frames, 2);
    std::uint32_t words[4];
    std::memcpy(words, buffer->Data.get(), sizeof words);
    // Words alternate left and right, with the 24-bit sample in the upper three bytes: 8388607 is
    // 0x7FFFFF, which becomes 0x7FFFFF00.
    EXPECT_EQ(words[0], 0x7FFFFF00u);
    EXPECT_EQ(words[1], 0x80000000u);
    EXPECT_EQ(words[2], 0x7FFFFF00u) << "beyond the depth saturates";
    EXPECT_EQ(words[3], 0x80000000u);
}
