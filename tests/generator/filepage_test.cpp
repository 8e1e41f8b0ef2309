// The generator window's File page: opening text waveforms (refused files
// keep the loaded one), Run and Stop on the loopback, rate and depth.
#include "generator/GenFun.h"

#include "GeneratorTestSupport.h"
#include "engine/Global_var.h"
#include "generator/LoopPlayback.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace generator_test;

namespace {

// Write stores a text under the fixture's scratch folder and returns the path, so a test can queue
// it for the open dialog or pass it straight to ReadWaveformFile.
class FilePageTest : public GeneratorWindowFixture {
protected:
    std::string Write(const std::string& name, const std::string& text) const { return files.Write(name, text); }
    ScratchFolder files;
};

}  // namespace

TEST_F(FilePageTest, RefusedFilesKeepTheLoadedWaveform)
{
    TGenFun& g = *window;
    EXPECT_FALSE(g.Button17->Enabled()) << "nothing loaded yet";
    // The path is queued before the click because Button16Click asks the open dialog for its file
    // during the call.
    ScriptedDialogs().QueueFile(Write("three.txt", "1 2\n3 4\n5 6\n"));
    g.Button16Click(nullptr);
    EXPECT_EQ(g.FileFrames, 3);
    EXPECT_TRUE(g.Button17->Enabled());
    const auto records = ScriptedDialogs().Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].file.filter, "Function files (*.txt)|*.TXT");

    ScriptedDialogs().Clear();
    // The first line is valid and the second fails at x, so a frame count still at 3 shows that
    // the good pair 7 8 did not replace the loaded data.
    g.ReadWaveformFile(Write("wave.txt", "7 8\n9 x\n"));
    ASSERT_EQ(ScriptedDialogs().Records().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Records()[0].text,
              "Line 2 of wave.txt does not hold pairs of whole numbers: 9 x. The waveform was not loaded.");
    EXPECT_EQ(g.FileFrames, 3);
    // TextLeft holds the first number of each line: 1 2, 3 4 and 5 6 leave 1, 3, 5.
    EXPECT_EQ(g.TextLeft, (std::vector<std::int32_t>{1, 3, 5}));
    EXPECT_TRUE(g.Button17->Enabled());

    // An empty file is refused too: it says so and the waveform stays.
    ScriptedDialogs().Clear();
    // A blank line is not reported as a bad line. The refusal comes from finding no pair in the
    // whole file.
    g.ReadWaveformFile(Write("empty.txt", "\n"));
    ASSERT_EQ(ScriptedDialogs().Records().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Records()[0].text,
              "empty.txt holds no sample pairs. The waveform was not loaded.");
    EXPECT_EQ(g.FileFrames, 3);
    EXPECT_TRUE(g.Button17->Enabled());
}

TEST_F(FilePageTest, RunPlaysTheLoadedPairsUnscaledAndStopCloses)
{
    TGenFun& g = *window;
    // These are the two ends of the 24-bit range, which must survive the move into 32-bit words
    // without clipping.
    g.ReadWaveformFile(Write("w.txt", "8388607 -8388608\n0 1\n"));
    g.RadioButton3->SetChecked(true);
    g.RadioButton3Click(nullptr);
    EXPECT_EQ(g.FileBitDepth, 24);
    g.Button17Click(nullptr);
    EXPECT_EQ(g.Button17->Caption(), "Stop");
    ASSERT_NE(g.FileBuffer, nullptr);
    ASSERT_NE(g.FileWaveOut, nullptr);
    EXPECT_EQ(g.FileBuffer->Frames, 2);
    // Two stereo frames make four words, left before right. Each sample sits in the upper 24 bits:
    // 8388607 x 256 is 0x7FFFFF00, -8388608 x 256 is 0x80000000, and 1 becomes 0x100.
    std::uint32_t words[4];
    std::memcpy(words, g.FileBuffer->Data.get(), sizeof words);
    EXPECT_EQ(words[0], 0x7FFFFF00u);
    EXPECT_EQ(words[1], 0x80000000u);
    EXPECT_EQ(words[2], 0u);
    EXPECT_EQ(words[3], 0x100u);
    EXPECT_EQ(audio::VirtualLoopback::Instance().OpenStreamCount(), 1u);
    g.Button17Click(nullptr);
    EXPECT_EQ(g.Button17->Caption(), "Run");
    EXPECT_EQ(g.FileBuffer, nullptr);
    // The stream count back at 0 shows that Stop closed the device as well as dropping the buffer.
    EXPECT_EQ(audio::VirtualLoopback::Instance().OpenStreamCount(), 0u);
    EXPECT_TRUE(ScriptedDialogs().Unexpected().empty());
}

TEST_F(FilePageTest, RefusedOrZeroRateKeepsTheRateInForce)
{
    TGenFun& g = *window;
    EXPECT_EQ(g.FileSampleRate, 44100);
    g.Edit45->SetText("48000");
    EXPECT_TRUE(g.Button63->Enabled());
    // 13 is the Enter key, which applies the typed rate without a click on Button63.
    WORD enter = 13;
    g.Edit45KeyDown(nullptr, enter, TShiftState{});
    EXPECT_EQ(g.FileSampleRate, 48000);
    EXPECT_FALSE(g.Button63->Enabled());
    // The rate to return to is the 48000 accepted above, not the initial 44100, so a fallback to
    // the default would fail here.
    for (const char* text : {"100000", "0", "abc"}) {
        SCOPED_TRACE(text);
        ScriptedDialogs().Clear();
        ScriptedDialogs().QueueButton(IDOK);  // the shared warning, if any
        g.Edit45->SetText(text);
        g.Button63Click(nullptr);
        EXPECT_TRUE(ScriptedDialogs().Unexpected().empty());
        EXPECT_EQ(g.FileSampleRate, 48000);
        EXPECT_EQ(g.Edit45->Text(), "48000");
        EXPECT_FALSE(g.Button63->Enabled());
    }
}
