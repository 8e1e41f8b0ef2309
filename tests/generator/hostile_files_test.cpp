// Hostile and damaged custom function (.fun) and text waveform files are
// refused with a message naming them; a .fun save over a read-only file or on
// a full disk keeps the old file and says so.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "generator/Custom.h"
#include "generator/FunFile.h"
#include "generator/TextWaveform.h"
#include "support/HostileFiles.h"
#include "vcl/FileRules.h"

namespace {

// Describes the two file formats to the shared hostile-file checks and runs those checks in a
// temporary directory. A FileKind carries a good sample, a cut-off one, one with impossible
// numbers, and callbacks that read and write a file. The callbacks return an empty string on
// success and the error message otherwise, which is how the checks tell a refusal from a load.
hostile::FileKind FunctionKind()
{
    // The cut sample stops inside a section header, and 1e999 is beyond the range of a double.
    return {"function",
            ".fun",
            file_rules::FunctionCap,
            "[Harm0]\nName=sine\nAmplitude=1\nFrequency=1000\n[Type]\nDB_PERC=0\nTimeDiv=1\nAmp=256\n",
            "[Har",
            "[Harm0]\nName=sine\nAmplitude=NaN\nFrequency=1e999\n",
            [](const std::string& path) {
                const FunReadResult r = ReadFunFile(path);
                return r.Status == FunReadStatus::Ok ? std::string() : r.Message;
            },
            [](const std::string& path) {
                FunFunction f;
                // Twenty harmonics from 1000 to 20000 Hz are written on each save.
                for (int i = 0; i < 20; ++i) {
                    TWave w;
                    w.Clear();
                    w.Name = "harmonic " + std::to_string(i);
                    w.Frequency = 1000.0 * (i + 1);
                    f.Harmonics.push_back(w);
                }
                std::string error;
                return WriteFunFile(path, f, &error) ? std::string() : error;
            }};
}

hostile::FileKind TextWaveformKind()
{
    // The cut sample lacks the second number of its last line. The null at the end means this kind
    // has no writer, so the save test below covers functions alone.
    return {"waveform",
            ".txt",
            file_rules::TextWaveformCap,
            "1 2\n-3 4\n",
            "1 2\n-3",
            "1 2\nNaN 1e999\n",
            [](const std::string& path) {
                const TextWaveResult r = ReadTextWaveform(path);
                return r.Loaded() ? std::string() : r.Message;
            },
            nullptr};
}

TEST(GeneratorHostileFiles, EveryKindRefusesHostileFilesWithAMessage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const hostile::FileKind& kind : {FunctionKind(), TextWaveformKind()})
        hostile::ExpectRefusesHostileFiles(kind, dir.path().toStdString());
}

TEST(GeneratorHostileFiles, AFunctionSaveKeepsTheOldFileWhenItCannotWrite)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    hostile::ExpectSaveKeepsOldFile(FunctionKind(), dir.path().toStdString());
}

}  // namespace
