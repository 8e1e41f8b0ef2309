#pragma once
// The real program object started in-process with its configuration file in
// a temporary folder, for the tests of the configuration file, the settings
// pages and the shutdown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "mainwindow/Scope.h"
#include "settings/ConfigFile.h"
#include "settings/Settings.h"
#include "support/ScriptedDialogs.h"
#include "vcl/IniFiles.h"
#include "win/MMSystem.h"

// The texts of the message boxes shown since the last clear (file dialogs
// left out).
inline std::vector<std::string> MessageBoxTexts()
{
    std::vector<std::string> texts;
    for (const auto& r : ScriptedDialogs().Records())
        if (r.kind == DialogKind::MessageBox)
            texts.push_back(r.text);
    return texts;
}

class ConfigFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/korvelle-config-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder_ = name;
        iniPath_ = (folder_ / "korvelle.INI").string();
        SetDefaultConfigurationPath(iniPath_);
        SetDecimalSeparator('.');
        SetThousandSeparator(',');
    }

    void TearDown() override
    {
        delete Form1;
        SetDefaultConfigurationPath("");
        SetDecimalSeparator('.');
        std::filesystem::remove_all(folder_);
    }

    void WriteIni(const std::string& text) const { std::ofstream(iniPath_, std::ios::binary) << text; }

    // Starts the program: the constructor reads the start-up file. The
    // background device listing ends first (unless the test holds it back to
    // see the start without it): its late end would otherwise refill the
    // lists in whichever pump came next.
    void Start()
    {
        if (listBeforeStart_) {
            ASSERT_TRUE(waveListDevices(120000, nullptr));
        }
        Application->CreateForm(Form1);
        ASSERT_NE(Form1, nullptr);
        ASSERT_NE(Setting, nullptr);
    }

    // Quits (without the closing questions) and starts again.
    void Restart()
    {
        delete Form1;
        Start();
    }

    // "Save Config." to the given file (the current one when empty).
    void SaveTo(const std::string& path = std::string())
    {
        if (!path.empty())
            Form1->SetConfigFileName(path);
        Setting->Button3Click(Setting->Button3);
    }

    std::string Path(const char* name) const { return (folder_ / name).string(); }

    static std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const auto& r : ScriptedDialogs().Records())
            texts.push_back(r.text);
        return texts;
    }

    std::filesystem::path folder_;
    std::string iniPath_;
    bool listBeforeStart_ = true;
};
