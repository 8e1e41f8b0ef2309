// Hostile and damaged configuration, calibration and compensation files are
// refused with a message naming them; saves over a read-only file or on a
// full disk keep the old file and say so; a start clears the temporaries
// killed saves left.
#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "settings/CalibrationFile.h"
#include "settings/CompensationFile.h"
#include "support/HostileFiles.h"
#include "vcl/FileRules.h"

namespace {

std::string LastBox()
{
    const auto texts = MessageBoxTexts();
    return texts.empty() ? std::string() : texts.back();
}

class HostileFiles : public ConfigFixture {
protected:
    std::string Folder() const { return folder_.string(); }

    static hostile::FileKind Configuration()
    {
        return {"configuration",
                ".ini",
                file_rules::ConfigurationCap,
                "[Device]\nSampling=44100\nPoints=6\n",
                "[Dev",
                // Without its rate no file is a configuration, whatever else it holds.
                "[Device]\nPoints=abc\n[Feature]\nTriggerA=NaN\n",
                // A file taken may still tell what it lacked.
                [](const std::string& path) {
                    ScriptedDialogs().Clear();
                    return Form1->OpenConfiguration(path) ? std::string() : LastBox();
                },
                [](const std::string& path) {
                    ScriptedDialogs().Clear();
                    SaveConfigurationReporting(path);
                    return LastBox();
                }};
    }

    static hostile::FileKind Calibration()
    {
        return {"calibration",
                ".cal",
                file_rules::CalibrationCap,
                "[Calibrate]\nTypeUnits=0\nUnits=0\nVolt=1\nLval=0\nRval=0\n[Check]\nName Check=1\n",
                "[Calibrate]\nTypeUnits=0\nUnits=0\nVolt=",
                "[Calibrate]\nTypeUnits=0\nUnits=0\nVolt=1e999\nLval=NaN\nRval=-INF\nUCcal=text\n",
                [](const std::string& path) {
                    ScriptedDialogs().Clear();
                    Setting->LoadCalibrationFile(path);
                    return LastBox();
                },
                [](const std::string& path) {
                    String error;
                    return Setting->WriteCalibrationFile(path, error) ? std::string() : error;
                }};
    }

    static hostile::FileKind Compensation()
    {
        return {"compensation",
                ".cmp",
                file_rules::CompensationCap,
                "20\t-1\n1000\t0\n20000\t2\n",
                "20\t",
                "Frequency Level\nabc def\nNaN 1\n",
                // The editor and the applier show the reason after the name.
                [](const std::string& path) {
                    const CompensationCurve curve = ReadCompensationCurve(path);
                    return curve.Error.empty() ? std::string() : path + ": " + curve.Error;
                },
                [](const std::string& path) {
                    std::vector<extended> f(10, 0), l(10, 0);
                    for (int i = 1; i <= 8; ++i) {
                        f[std::size_t(i)] = 100.0L * i;
                        l[std::size_t(i)] = i;
                    }
                    String error;
                    return WriteCompensationFile(path, f.data(), l.data(), 8, error) ? std::string() : error;
                }};
    }
};

TEST_F(HostileFiles, EveryKindRefusesHostileFilesWithAMessage)
{
    Start();
    for (const hostile::FileKind& kind : {Configuration(), Calibration(), Compensation()})
        hostile::ExpectRefusesHostileFiles(kind, Folder());
}

TEST_F(HostileFiles, EverySaveKeepsTheOldFileWhenItCannotWrite)
{
    Start();
    for (const hostile::FileKind& kind : {Configuration(), Calibration(), Compensation()})
        hostile::ExpectSaveKeepsOldFile(kind, Folder());
}

// A calibration saved before anything was measured (Lval 0) reads back; a
// file with a number that cannot be read names its key.
TEST_F(HostileFiles, ACalibrationTheProgramWritesItReadsBack)
{
    CalibrationValues values;
    const std::string fresh = Folder() + "/fresh.cal";
    hostile::WriteAll(fresh, Calibration().good);
    EXPECT_EQ(ReadCalibrationValues(fresh, CalibrationLimits{}, values), "");
    EXPECT_EQ(values.Lval, 0);
    const std::string bad = Folder() + "/bad.cal";
    hostile::WriteAll(bad, Calibration().unreadableNumbers);
    EXPECT_EQ(ReadCalibrationValues(bad, CalibrationLimits{}, values),
              bad + " is not a usable calibration file (Volt). The calibration was not changed.");

    Start();
    Setting->Button33Click(Setting->Button33);  // "Reset": nothing measured
    const std::string saved = Folder() + "/saved.cal";
    String error;
    ASSERT_TRUE(Setting->WriteCalibrationFile(saved, error)) << error;
    ScriptedDialogs().Clear();
    Setting->LoadCalibrationFile(saved);
    EXPECT_TRUE(MessageBoxTexts().empty()) << LastBox();
    EXPECT_EQ(Setting->CalibrationFileName, saved);
}

// A start removes what killed saves of the configuration left beside it, not
// the file itself nor another file's temporaries.
TEST_F(HostileFiles, AStartRemovesTheConfigurationsStaleTemporaries)
{
    WriteIni("[Device]\nSampling=44100\n");
    const std::string stale = iniPath_ + ".tmpK1ll3d";
    hostile::WriteAll(stale, "half");
    const std::string other = Folder() + "/other.ini.tmpK1ll3d";
    hostile::WriteAll(other, "not ours");
    Start();
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_EQ(Form1->SamplingRate, 44100);
}

}  // namespace
