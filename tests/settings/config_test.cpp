// The configuration file: its key table, the save, the full read, value
// parsing, the corrections made while reading, and a whole round trip
// through a restart of the program.
#include "ConfigFixture.h"

#include "instruments/Freq.h"

#include <cmath>
#include <set>

#include "engine/Fft.h"
#include "engine/Global_var.h"
#include "engine/MonteCarlo.h"
#include "generator/GenData.h"
#include "mainwindow/DeviceQueries.h"
#include "mainwindow/ViewWave.h"
#include "mainwindow/WinScope.h"
#include "settings/ConfigLimits.h"
#include "settings/ConfigRecords.h"
#include "settings/DetachedPlaces.h"
#include "settings/DisplayColors.h"
#include "vcl/SysUtils.h"
#include "win/Paths.h"

namespace {

// The lowest rate in the sampling-rate list.
int LowestListedRate()
{
    int lowest = 0;
    for (int i = 0; i < Setting->ComboBox1->Items()->Count(); ++i) {
        const int r = StrToIntDef((*Setting->ComboBox1->Items())[i], 0);
        if (r > 0 && (lowest == 0 || r < lowest))
            lowest = r;
    }
    return lowest;
}

using ConfigFile = ConfigFixture;

const std::vector<std::string> SectionsInOrder = {
    "Device",  "Feature",       "Channel",       "ChannelA", "ChannelB",  "Generator",  "Filter",
    "Freq",    "Chart",         "Main",          "Octaves",  "Calibrate", "Filters",    "Phase",
    "Mixer",   "Trigger",       "VoltMeter",     "System",   "Spectrum",  "LCompensation", "RCompensation",
    "THD",     "ZRLC",          "ValuesLeft",    "ValuesRight", "MCM",    "UC",         "Viewer"};

// The keys of one section in write order, from the table.
std::vector<std::string> TableKeysOf(const std::string& section)
{
    std::vector<std::string> keys;
    for (const TConfigKey& k : ConfigKeys)
        if (section == k.Section)
            keys.push_back(k.Key);
    return keys;
}

TEST(ConfigKeyTable, HoldsEveryKeyOnceInTwentyEightSections)
{
    std::set<std::string> seen;
    for (const TConfigKey& k : ConfigKeys)
        EXPECT_TRUE(seen.insert(std::string(k.Section) + "/" + k.Key).second) << k.Section << " " << k.Key;
    EXPECT_EQ(seen.size(), 269u);
    const std::vector<String> order = ConfigSectionOrder();
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.end()), SectionsInOrder);
    EXPECT_EQ(TableKeysOf("Feature").size(), 23u);
}

// A key's limit is found whatever the case of the names, and only for the
// very section and key: no other split of the same letters finds it.
TEST(ConfigLimitLookup, FindsEachKeyWithoutCaseAndNoOther)
{
    for (const TConfigLimit& l : ConfigLimits) {
        EXPECT_EQ(FindConfigLimit(l.Section, l.Key), &l) << l.Section << " " << l.Key;
        EXPECT_EQ(FindConfigLimit(UpperCase(l.Section), LowerCase(l.Key)), &l) << l.Section << " " << l.Key;
    }
    const struct {
        const char* section;
        const char* key;
    } absent[] = {
        {"Devic", "ePoints"}, {"DevicePoints", ""}, {"", "DevicePoints"}, {"Device", "Points "},
        {"Device", "Sampling"}, {"Points", "Device"},
    };
    for (const auto& a : absent)
        EXPECT_EQ(FindConfigLimit(a.section, a.key), nullptr) << a.section << "/" << a.key;
    // A refused text is listed with the key's own default.
    String text = "not a number";
    std::vector<TConfigCorrection> changes;
    EXPECT_FALSE(CheckConfigValue("generator", "PULSENUMBER", text, &changes));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].Used, "1000 (the default)");
}

TEST(ConfigFileName, IsTheProgramPathWithIniOrTheUserConfigFolderWhenThatIsReadOnly)
{
    EXPECT_EQ(ConfigurationFileFor("/tmp/korvelle"), "/tmp/korvelle.INI");
    EXPECT_EQ(ConfigurationFileFor("/tmp/prog.exe"), "/tmp/prog.INI");
    // /proc refuses new files even to the superuser: an installed program.
    char home[] = "/tmp/korvelle-xdg-XXXXXX";
    ASSERT_NE(::mkdtemp(home), nullptr);
    const char* before = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = before ? before : "";
    ::setenv("XDG_CONFIG_HOME", home, 1);
    const std::string user = UserConfigDirectory();
    EXPECT_EQ(user.rfind(std::string(home) + "/", 0), 0u) << user;
    EXPECT_EQ(ConfigurationFileFor("/proc/korvelle"), user + "/korvelle.INI");
    EXPECT_TRUE(std::filesystem::is_directory(user));  // made for the save

    // An installed program's own configuration starts the user's one, once;
    // after that the user's file is the one in use and the program's stays.
    const std::filesystem::path installed = std::string(home) + "/bin";
    std::filesystem::create_directories(installed);
    std::ofstream((installed / "prog.INI").string()) << "[Main]\nDelay A ch=7\n";
    const std::string mine = ConfigurationFileFor((installed / "prog").string(), false);
    EXPECT_EQ(mine, user + "/prog.INI");
    EXPECT_EQ(TIniFile(mine).ReadInteger("Main", "Delay A ch", 0), 7);
    TIniFile(mine).WriteInteger("Main", "Delay A ch", 9);
    EXPECT_EQ(ConfigurationFileFor((installed / "prog").string(), false), mine);
    EXPECT_EQ(TIniFile(mine).ReadInteger("Main", "Delay A ch", 0), 9);
    EXPECT_EQ(TIniFile((installed / "prog.INI").string()).ReadInteger("Main", "Delay A ch", 0), 7);
    EXPECT_EQ(ConfigurationFileFor((installed / "prog").string(), true), (installed / "prog.INI").string());
    if (before)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(home);
}

// An installed program (its data in <prefix>/share/korvelle) keeps its
// configuration in the user's folder even where it may write its own
// folder, as root may /usr/bin; the same program without the data beside it
// (run from its build folder) keeps it next to itself.
TEST(ConfigFileName, AnInstalledProgramUsesTheUserFolderEvenWhereItsFolderCanBeWritten)
{
    char home[] = "/tmp/korvelle-xdg-XXXXXX";
    ASSERT_NE(::mkdtemp(home), nullptr);
    const char* before = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = before ? before : "";
    ::setenv("XDG_CONFIG_HOME", (std::string(home) + "/config").c_str(), 1);
    const std::string user = UserConfigDirectory();
    const std::filesystem::path prefix = std::string(home) + "/usr";
    std::filesystem::create_directories(prefix / "bin");
    ASSERT_TRUE(FolderTakesNewFiles((prefix / "bin").string()));
    const std::string program = (prefix / "bin" / "korvelle").string();
    EXPECT_FALSE(IsInstalledProgramFolder((prefix / "bin").string()));
    EXPECT_EQ(ConfigurationFileFor(program), (prefix / "bin" / "korvelle.INI").string());

    std::filesystem::create_directories(prefix / "share" / "korvelle");
    EXPECT_TRUE(IsInstalledProgramFolder((prefix / "bin").string()));
    EXPECT_EQ(ConfigurationFileFor(program), user + "/korvelle.INI");
    EXPECT_FALSE(std::filesystem::exists(prefix / "bin" / "korvelle.INI"));
    if (before)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(home);
}

TEST(ConfigWindowPlace, SavedRectanglesFitIntoTheWorkArea)
{
    const TWorkArea area{100, 50, 1000, 700};  // x 100..1100, y 50..750
    const TWindowRect current{1, 2, 300, 200};
    struct Case {
        TWindowRect saved;
        int minWidth, minHeight;
        TWindowRect expected;
    } cases[] = {
        {{200, 100, 400, 300}, 0, 0, {200, 100, 400, 300}},       // inside: unchanged
        {{900, 600, 400, 300}, 0, 0, {700, 450, 400, 300}},       // past the right and bottom
        {{-50, -9, 400, 300}, 0, 0, {100, 50, 400, 300}},         // before the left and top
        {{200, 100, 5000, 4000}, 0, 0, {100, 50, 1000, 700}},     // larger than the area
        {{200, 100, 0, -5}, 0, 0, {200, 100, 300, 200}},          // no size: the current one
        {{200, 100, 50, 40}, 790, 700, {200, 50, 790, 700}},      // the window's minimum
        {{200, 100, 5000, 4000}, 1200, 800, {100, 50, 1200, 800}}, // a minimum past the area
    };
    for (const Case& c : cases) {
        const TWindowRect r = FitIntoWorkArea(c.saved, current, area, c.minWidth, c.minHeight);
        EXPECT_EQ((std::array{r.Left, r.Top, r.Width, r.Height}),
                  (std::array{c.expected.Left, c.expected.Top, c.expected.Width, c.expected.Height}))
            << c.saved.Left << "," << c.saved.Top << " " << c.saved.Width << "x" << c.saved.Height;
    }
    // Without a screen only the size rules hold.
    const TWindowRect r = FitIntoWorkArea({-5000, 9000, 0, 10}, current, TWorkArea{}, 0, 20);
    EXPECT_EQ((std::array{r.Left, r.Top, r.Width, r.Height}), (std::array{-5000, 9000, 300, 20}));
}

TEST_F(ConfigFile, SaveToANewFileWritesTheSectionsAndKeysInTableOrder)
{
    Start();
    ASSERT_FALSE(std::filesystem::exists(iniPath_));  // reading never writes
    SaveTo();
    EXPECT_TRUE(Boxes().empty());
    TIniFile ini(iniPath_);
    const std::vector<String> sections = ini.ReadSections();
    EXPECT_EQ(std::vector<std::string>(sections.begin(), sections.end()), SectionsInOrder);
    std::size_t total = 0;
    for (const std::string& section : SectionsInOrder) {
        const std::vector<String> keys = ini.ReadSection(section);
        EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.end()), TableKeysOf(section)) << section;
        total += keys.size();
    }
    EXPECT_EQ(total, 269u);
    // The title names the file.
    EXPECT_NE(Form1->Caption().find("Ini = " + iniPath_), String::npos);
}

// Without a file every key takes its default: saving right after a start
// without a file writes each key's default back.
TEST_F(ConfigFile, WithoutAFileEveryKeyTakesItsDefault)
{
    Start();
    SaveTo();
    TIniFile ini(iniPath_);
    // The upper limit follows the rate while the range is automatic; the
    // typed limit keeps the default.
    // The detached windows are given their first places on this screen
    // (checked below) and keep them as designed placements.
    const std::set<std::string> computed = {"Spectrum/Upper",    "Main/ScopeTop",    "Main/ScopeLeft",
                                            "Main/ScopePosition", "Main/SpectrumTop", "Main/SpectrumLeft",
                                            "Main/SpectrumPosition"};
    const TDetachedFirstPlaces first = FirstDetachedPlaces(ScreenWorkArea(), {0, 0, 462, 282}, {0, 0, 561, 345});
    EXPECT_EQ(ini.ReadInteger("Main", "ScopeTop", -1), first.Scope.Top);
    EXPECT_EQ(ini.ReadInteger("Main", "ScopeLeft", -1), first.Scope.Left);
    EXPECT_EQ(ini.ReadInteger("Main", "SpectrumTop", -1), first.Spectrum.Top);
    EXPECT_EQ(ini.ReadInteger("Main", "SpectrumLeft", -1), first.Spectrum.Left);
    EXPECT_EQ(ini.ReadInteger("Main", "ScopePosition", -1), int(poDesigned));
    EXPECT_EQ(ini.ReadInteger("Main", "SpectrumPosition", -1), int(poDesigned));
    for (const TConfigKey& k : ConfigKeys) {
        const std::string id = std::string(k.Section) + "/" + k.Key;
        if (!k.Default || computed.count(id))
            continue;
        const String value = ini.ReadString(k.Section, k.Key, "(missing)");
        if (k.Kind == ckFloat)
            EXPECT_DOUBLE_EQ(StrToFloat(value, FileFormatSettings), StrToFloat(k.Default, FileFormatSettings)) << id;
        else
            EXPECT_EQ(value, k.Default) << id;
    }
    EXPECT_EQ(Setting->Edit13->Text(), "20000");
    EXPECT_EQ(Form1->SpectrumHighHz, 20480);
    // Computed defaults.
    const int half5 = Form1->TrackBar5->Max() / 2, half7 = Form1->TrackBar7->Min() / 2;
    EXPECT_EQ(Form1->StoredPositions[2][0], half5);
    EXPECT_EQ(Form1->StoredPositions[2][1], half7);
    EXPECT_EQ(Form1->StoredPositions[4][1], half7);
    EXPECT_EQ(Form1->ZeroDbReference, FullScaleRange);
    EXPECT_EQ(ini.ReadFloat("Feature", "Vzero", 0), double(FullScaleRange));
    EXPECT_EQ(UncertaintySettings.Min, -MaxSampleValue - 1);
    EXPECT_EQ(UncertaintySettings.Max, MaxSampleValue);
    EXPECT_EQ(Setting->ComboBox1->Text(), "40960");
    EXPECT_EQ(Setting->ComboBox3->ItemIndex(), 6);
    EXPECT_EQ(DisplayColors[dcDifference], TColor(0xFF00FF));
    EXPECT_EQ(DisplayColors[dcTransfer], TColor(0xFF0000));
}

TEST_F(ConfigFile, ValuesParseAsIntegersBooleansAndDotFloats)
{
    WriteIni("[System]\nDIVX=0x10\nDIVY=0X6\n"
             "[Feature]\nTriggerA=2\nTriggerB=-1\nPeakHold=yes\nOnTop=true\n"
             "[THD]\nStart=1500,5\nStop=4500\nStep=  250.5\n"
             "[Device]\nPoints=0x3\n");
    Start();
    EXPECT_EQ(Setting->UpDown2->Position(), 16);
    EXPECT_EQ(Setting->UpDown4->Position(), 6);
    EXPECT_TRUE(Form1->CheckBox5->Checked());
    EXPECT_TRUE(Form1->CheckBox6->Checked());
    EXPECT_FALSE(Form1->Peak->Checked());     // a word is no integer: the default
    EXPECT_FALSE(Form1->CheckBox8->Checked());
    EXPECT_EQ(Setting->ThdStart, 1000);       // a comma: the default
    EXPECT_EQ(Setting->ThdStop, 4500);
    EXPECT_EQ(Setting->ThdStep, 250.5);
    EXPECT_EQ(Setting->ComboBox3->ItemIndex(), 3);
}

TEST_F(ConfigFile, TheCommaChoiceNeverMakesTheFileReadDefaults)
{
    WriteIni("[THD]\nStart=1500.5\n[Generator]\nFreqA=1234.25\n");
    Start();
    SetDecimalSeparator(',');
    Form1->LoadConfiguration(iniPath_);
    EXPECT_EQ(Setting->ThdStart, 1500.5);
    EXPECT_EQ(DatiGeneratore.FreqA, 1234.25L);
    // The save writes '.' and sets the separators back.
    SaveTo();
    EXPECT_EQ(DecimalSeparator(), '.');
    EXPECT_EQ(ThousandSeparator(), ',');
    EXPECT_EQ(TIniFile(iniPath_).ReadString("THD", "Start", ""), "1500.5");
}

// What the full read corrects while it reads: every case starts the program
// on its own file.
TEST_F(ConfigFile, ReadingClampsAndDerivesValues)
{
    struct Case {
        const char* file;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"[Device]\nPoints=99\n",
         [] { EXPECT_EQ(Setting->ComboBox3->ItemIndex(), Setting->ComboBox3->Items()->Count() - 1); }},
        {"[Device]\nPoints=-4\n[Feature]\nStepYscale=50\nChannel=-1\n", [] {
             EXPECT_EQ(Setting->ComboBox3->ItemIndex(), 0);
             EXPECT_EQ(Form1->StepYscale->ItemIndex(), Form1->StepYscale->Items()->Count() - 1);
             EXPECT_EQ(Form1->ChannelMode, 0);
         }},
        {"[Spectrum]\nPixYS=1\n", [] { EXPECT_EQ(Form1->ScopePointsPerPixel, 2); }},
        {"[Spectrum]\nPixYS=0\n", [] { EXPECT_EQ(Form1->ScopePointsPerPixel, 0); }},
        {"[Spectrum]\nFreqRange=0\nUpper=1000\nLower=1000\n", [] {
             EXPECT_EQ(Form1->SpectrumLowHz, 1000);
             EXPECT_EQ(Form1->SpectrumHighHz, 1001);
             EXPECT_TRUE(Setting->Edit13->Enabled());
         }},
        {"[Device]\nSampling=44100\n[Spectrum]\nFreqRange=1\n", [] {
             EXPECT_EQ(Form1->SpectrumLowHz, 0);
             EXPECT_EQ(Form1->SpectrumHighHz, 22050);
             EXPECT_FALSE(Setting->Edit13->Enabled());
         }},
        {"[ZRLC]\neasy=5\n[Generator]\nTimeToSweep=9.99\n", [] {
             EXPECT_EQ(ZrlcData.easy, 1);
             EXPECT_EQ(DatiGeneratore.TimeToSweep, 9.0L);
         }},
        {"[Generator]\nTimeToSweep=12.9\n[UC]\nNumInt=100.7\nNumPointRefresh=7.2\n", [] {
             EXPECT_EQ(DatiGeneratore.TimeToSweep, 12.0L);
             EXPECT_EQ(UncertaintySettings.NumInt, 100);
             EXPECT_EQ(UncertaintySettings.NumPointRefresh, 7);
         }},
        {"[UC]\nNumInt=0\nNumPointRefresh=-5\n", [] {
             EXPECT_EQ(UncertaintySettings.NumInt, 1);
             EXPECT_EQ(UncertaintySettings.NumPointRefresh, 1);
         }},
        {"[Chart]\nNumOfPreBuff=9\n", [] {
             EXPECT_EQ(Form1->PreTriggerBuffers, TSetting::MaxPreTriggerBuffers);
             EXPECT_EQ(Setting->UpDown5->Position(), TSetting::MaxPreTriggerBuffers);
         }},
        {"[LCompensation]\nN-point=999999\n[RCompensation]\nN-point=-3\n", [] {
             EXPECT_EQ(Form1->CompensationA.PointCount, MaxCompensationPoints);
             EXPECT_EQ(Form1->CompensationB.PointCount, 0);
         }},
        // The bit depth: exactly one key set chooses; none or several give 16.
        {"[Main]\n8BIT=0\n16BIT=0\n24BIT=0\n", [] { EXPECT_TRUE(Setting->sedici->Checked()); }},
        {"[Main]\n8BIT=1\n16BIT=0\n24BIT=1\n", [] {
             EXPECT_TRUE(Setting->sedici->Checked());
             EXPECT_FALSE(Setting->otto->Checked());
             EXPECT_FALSE(Setting->ventiquattro->Checked());
         }},
        {"[Main]\n16BIT=0\n24BIT=1\n", [] { EXPECT_TRUE(Setting->ventiquattro->Checked()); }},
        {"[Main]\nFloat=1\nMainWinTop=40\nMainWinLeft=50\nMainWinWidth=795\nMainWinHeight=600\n", [] {
             EXPECT_EQ(StartupDeviceChoice.MainWinTop, 40);
             // The standard size to come back to: the stored one, raised to
             // the window's least height (700) and fitted to the screen.
             EXPECT_GE(Form1->SavedWidth, 795);
             EXPECT_LE(Form1->SavedWidth, std::max(795, ScreenWorkArea().Width));
             EXPECT_EQ(Form1->SavedHeight, 700);
             // A detached layout keeps the window where and as it is...
             EXPECT_NE(Form1->Left(), 50);
             EXPECT_NE(Form1->Width(), 795);
             // ...and the applier restores the layout, which a save keeps.
             EXPECT_TRUE(Form1->Floating);
             Setting->Button3Click(Setting->Button3);
             EXPECT_TRUE(TIniFile(DefaultConfigurationPath()).ReadBool("Main", "Float", false));
         }},
        // A standard layout takes the saved place and size, fitted into the
        // screen and never below the window's own minimum (790 x 700).
        {"[Main]\nMainWinWidth=5000\nMainWinHeight=4000\nMainWinTop=-300\nMainWinLeft=9000\n", [] {
             const TWorkArea area = ScreenWorkArea();
             ASSERT_GT(area.Width, 0);
             EXPECT_EQ(Form1->Width(), std::max(area.Width, 790));
             EXPECT_EQ(Form1->Height(), std::max(area.Height, 700));
             EXPECT_EQ(Form1->Left(), area.Left);
             EXPECT_EQ(Form1->Top(), area.Top);
             EXPECT_FALSE(Form1->Floating);
         }},
        {"[Main]\nMainWinWidth=792\nMainWinLeft=6\nMainWinHeight=10\n", [] {
             EXPECT_EQ(Form1->Width(), 792);
             EXPECT_EQ(Form1->Left(), 6);
             EXPECT_EQ(Form1->Height(), 700);
         }},
        // The uncertainty window's limits land in their own fields.
        {"[UC]\nMin=-100\nMax=200\n", [] {
             EXPECT_EQ(UncertaintySettings.Min, -100);
             EXPECT_EQ(UncertaintySettings.Max, 200);
             EXPECT_EQ(Setting->Edit58->Text(), "-100");
             EXPECT_EQ(Setting->Edit57->Text(), "200");
         }},
        {"[Device]\nSampling=abc\n", [] { EXPECT_EQ(Setting->ComboBox1->Text(), "44100"); }},
        // A rate below the rate list's lowest entry is raised to it (the
        // list is the device test's: the rates the input device takes).
        {"[Device]\nSampling=0\n", [] {
             EXPECT_EQ(Setting->ComboBox1->Text(), IntToStr(LowestListedRate()));
         }},
        {"[Device]\nSampling=-48000\n", [] {
             EXPECT_EQ(Setting->ComboBox1->Text(), IntToStr(LowestListedRate()));
         }},
        {"[Feature]\nChannel=99\n", [] { EXPECT_EQ(Form1->ChannelMode, 10); }},
        {"[System]\nColor left Chan=0x123456\n", [] {
             EXPECT_EQ(DisplayColors[dcLeft], TColor(0x123456));
             EXPECT_EQ(DisplayColors[dcDifference], TColor(0xFF00FF));  // the full read's default
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteIni(c.file);
        Start();
        c.check();
        delete Form1;
    }
}

// The input device's test lists what the device answered: here only its
// high rates, as a sound server too busy to answer the lower queries leaves
// it. A rate the file names that a capture takes is the rate in force all
// the same; only one no capture takes is raised to the list's lowest.
TEST_F(ConfigFile, ARateTheDeviceTestDidNotListStands)
{
    struct HighRatesOnly final : SoundDeviceQueries {
        MMRESULT Capabilities(bool, UINT, DWORD* formats) override
        {
            *formats = 0xFF0000;  // the 96k and 192k rows
            return MMSYSERR_NOERROR;
        }
        MMRESULT Query(bool, UINT, const WAVEFORMATEX*) override { return MMSYSERR_NOERROR; }
    } device;
    struct Restore {
        ~Restore() { SetSoundDeviceQueries(nullptr); }
    } restore;
    SetSoundDeviceQueries(&device);
    const std::pair<const char*, std::int32_t> cases[] = {
        {"44100", 44100}, {"11025", 11025}, {"48000", 48000}, {"96000", 96000},
        {"100", 100},     {"99", 81920},    {"0", 81920},     {"-48000", 81920},
    };
    for (const auto& [sampling, rate] : cases) {
        SCOPED_TRACE(sampling);
        WriteIni(std::string("[Device]\nSampling=") + sampling + "\n");
        Start();
        std::vector<String> listed;
        for (int i = 0; i < Setting->ComboBox1->Items()->Count(); ++i)
            listed.push_back((*Setting->ComboBox1->Items())[i]);
        EXPECT_EQ(listed, (std::vector<String>{"81920", "96000", "192000"}));
        EXPECT_EQ(Setting->ComboBox1->Text(), IntToStr(rate));
        EXPECT_EQ(Form1->SamplingRate, rate);
        delete Form1;
    }
}

// A trace moved in a channel mode is saved under that mode's key and is back
// on the track bars and in the scope at the next start.
TEST_F(ConfigFile, MovedTracePositionsComeBackAfterARestart)
{
    struct Case {
        int mode;
        int a, b;  // moved to; a bar the mode does not use stays put
        const char* keyA;
        const char* keyB;
    };
    const Case cases[] = {
        {0, 40, 0, "VerticalPosA", nullptr},
        {1, 0, -30, nullptr, "VerticalPosB"},
        {2, 25, -35, "VerticalAeBPosA", "VerticalAeBPosB"},
        {4, -12, 14, "VerticalBminusAPosA", "VerticalBminusAPosB"},
        {7, -45, 0, "VerticalAplusBPos", nullptr},
        // The cross modes draw both traces at the positions of "A and B".
        {10, 17, -19, "VerticalAeBPosA", "VerticalAeBPosB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        WriteIni("[Feature]\nChannel=" + std::to_string(c.mode) + "\n");
        Start();
        const int startB = Form1->TrackBar7->Position();
        // One step each, as a single click on the bar gives.
        if (c.keyA)
            Form1->TrackBar5->SetPosition(c.a);
        if (c.keyB)
            Form1->TrackBar7->SetPosition(c.b);
        SaveTo();
        {
            TIniFile ini(iniPath_);
            if (c.keyA) {
                EXPECT_EQ(ini.ReadInteger("Channel", c.keyA, 9999), c.a);
            }
            if (c.keyB) {
                EXPECT_EQ(ini.ReadInteger("Channel", c.keyB, 9999), c.b);
            }
        }
        Restart();
        ASSERT_NE(Form1->Renderer, nullptr);
        if (c.keyA) {
            EXPECT_EQ(Form1->TrackBar5->Position(), c.a);
            EXPECT_EQ(Form1->Renderer->verticalPositionA, c.a);
        }
        if (c.keyB) {
            EXPECT_EQ(Form1->TrackBar7->Position(), c.b);
            EXPECT_EQ(Form1->Renderer->verticalPositionB, c.b);
        } else if (c.mode >= 6) {
            EXPECT_EQ(Form1->Renderer->verticalPositionB, c.a);  // one position for both traces
            EXPECT_EQ(Form1->TrackBar7->Position(), startB);
        }
        delete Form1;
    }

    // Opening another file shows its positions at once; the bars' previous
    // positions do not overwrite the slot of the current mode.
    WriteIni("[Feature]\nChannel=2\n");
    Start();
    Form1->TrackBar5->SetPosition(10);
    Form1->TrackBar7->SetPosition(-10);
    const std::string other = Path("other.INI");
    std::ofstream(other) << "[Feature]\nChannel=2\n[Channel]\nVerticalAeBPosA=33\nVerticalAeBPosB=-44\n";
    Form1->LoadConfiguration(other);
    EXPECT_EQ(Form1->TrackBar5->Position(), 33);
    EXPECT_EQ(Form1->TrackBar7->Position(), -44);
    EXPECT_EQ(Form1->Renderer->verticalPositionB, -44);
    SaveTo();
    EXPECT_EQ(TIniFile(other).ReadInteger("Channel", "VerticalAeBPosA", 0), 33);
    EXPECT_EQ(TIniFile(other).ReadInteger("Channel", "VerticalAeBPosB", 0), -44);
}

// A file name longer than 255 characters is kept whole: the save writes to
// it, the title names it, and a start from it reads it.
TEST_F(ConfigFile, ALongFileNameIsUsedWhole)
{
    std::filesystem::path folder = folder_;
    for (char c : {'a', 'b', 'c'})
        folder /= std::string(100, c);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "korvelle.INI").string();
    ASSERT_GT(path.size(), 255u);

    Start();
    Form1->CheckBox5->SetChecked(true);
    SaveTo(path);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(Form1->ConfigFileNameText(), path);
    EXPECT_NE(Form1->Caption().find("[Ini = " + path + "]"), String::npos);

    delete Form1;
    SetDefaultConfigurationPath(path);
    Start();
    EXPECT_EQ(Form1->ConfigFileNameText(), path);
    EXPECT_TRUE(Form1->CheckBox5->Checked());
}

TEST_F(ConfigFile, OpeningAnotherFileKeepsTheDevices)
{
    Start();
    const int input = Form1->InputDevice;
    const std::string other = Path("other.INI");
    std::ofstream(other) << "[Device]\nDevice=3\nDeviceOUT=2\n[THD]\nStart=700\n";
    Form1->LoadConfiguration(other);
    EXPECT_EQ(Form1->InputDevice, input);
    EXPECT_EQ(Setting->ThdStart, 700);
    EXPECT_EQ(Form1->ConfigFileNameText(), other);
}

TEST_F(ConfigFile, SavingKeepsForeignSectionsAndKeys)
{
    WriteIni("; written by hand\n[Foreign]\nOwn=1\n\n[Device]\nExtra=five\nPoints=5\n");
    Start();
    SaveTo();
    TIniFile ini(iniPath_);
    EXPECT_EQ(ini.ReadString("Foreign", "Own", ""), "1");
    EXPECT_EQ(ini.ReadString("Device", "Extra", ""), "five");
    EXPECT_EQ(ini.ReadInteger("Device", "Points", -1), 5);
    EXPECT_EQ(ReadAll(iniPath_).rfind("; written by hand", 0), 0u);
    EXPECT_EQ(ini.ReadSections().size(), 29u);
}

// An open frequency counter's place is taken at the save; without the window
// the record is written as it stands.
TEST_F(ConfigFile, SavingTakesTheOpenFrequencyCountersPlace)
{
    Start();
    DATIFREQ.TypeOfPos = 6;
    SaveTo();
    EXPECT_EQ(TIniFile(iniPath_).ReadInteger("Freq", "TypeOfPos", -1), 6);

    PeakFreq = NewForm<TPeakFreq>(Form1);
    PeakFreq->SetBounds(40, 50, 700, 200);
    SaveTo();
    TIniFile ini(iniPath_);
    EXPECT_EQ(ini.ReadInteger("Freq", "PositionX", -1), 40);
    EXPECT_EQ(ini.ReadInteger("Freq", "PositionY", -1), 50);
    EXPECT_EQ(ini.ReadInteger("Freq", "Width", -1), 700);
    EXPECT_EQ(ini.ReadInteger("Freq", "Height", -1), 200);
    EXPECT_EQ(ini.ReadInteger("Freq", "TypeOfPos", -1), 0);
    delete PeakFreq;
    PeakFreq = nullptr;
}

TEST_F(ConfigFile, AFailedSaveIsReportedAndLeavesTheOldFile)
{
    WriteIni("[Device]\nPoints=5\n");
    Start();
    const std::string before = ReadAll(iniPath_);

    Setting->Edit3->SetText("abc");  // a cut-off that is no number
    SaveTo();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find(iniPath_), std::string::npos);
    EXPECT_EQ(ReadAll(iniPath_), before);

    // A target that cannot be written: a folder in the file's place.
    ScriptedDialogs().Clear();
    Setting->Edit3->SetText("5000");
    const std::string folder = Path("taken.INI");
    std::filesystem::create_directory(folder);
    SaveTo(folder);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find(folder), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// Files that are not what a save writes start the program with defaults.
TEST_F(ConfigFile, EmptyTruncatedOrBinaryFilesStartWithDefaults)
{
    Start();
    Form1->CheckBox5->SetChecked(true);
    SaveTo();
    const std::string whole = ReadAll(iniPath_);
    delete Form1;

    std::string binary;
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 131 + 7) % 256);
    const std::vector<std::string> files = {"", whole.substr(0, whole.size() / 3), binary,
                                            std::string("[Device\0]\nPoints=\0x", 19) + "\n[\n=\n==1\n"};
    for (const std::string& text : files) {
        WriteIni(text);
        Start();
        EXPECT_FALSE(Form1->StartingUp);
        EXPECT_EQ(Setting->ComboBox3->ItemIndex(), 6);
        EXPECT_EQ(Setting->ThdStop, 5000);
        EXPECT_EQ(ZrlcData.p[5], 1000000.0L);
        delete Form1;
    }
    // The truncated file still had the first keys.
    WriteIni(whole.substr(0, whole.size() / 3));
    Start();
    EXPECT_TRUE(Form1->CheckBox5->Checked());
}

// Every key with a value other than its default, through a start, a save
// and a second start.
struct KeyValue {
    const char* section;
    const char* key;
    const char* value;
};

const std::vector<KeyValue> NonDefaults = {
    {"Device", "Points", "5"}, {"Device", "Sampling", "44100"}, {"Device", "Device", "1"},
    {"Device", "DeviceOUT", "1"},
    {"Feature", "TriggerA", "1"}, {"Feature", "TriggerB", "1"}, {"Feature", "PeakHold", "1"},
    {"Feature", "OnTop", "1"}, {"Feature", "FFTon", "0"}, {"Feature", "WaveGenerator", "1"},
    {"Feature", "Line-Bar", "0"}, {"Feature", "FrequencyMeter", "1"}, {"Feature", "Log", "0"},
    {"Feature", "DAchA", "1"}, {"Feature", "DAchB", "1"}, {"Feature", "StepYscale", "2"},
    {"Feature", "VOLTscale", "3"}, {"Feature", "Zoom", "2"}, {"Feature", "Channel", "1"},
    {"Feature", "PosXtime", "5"}, {"Feature", "PosXfreq", "3"},
    {"Channel", "VerticalPosA", "1"}, {"Channel", "VerticalPosB", "2"}, {"Channel", "VerticalAeBPosA", "3"},
    {"Channel", "VerticalAeBPosB", "-4"}, {"Channel", "VerticalAminusBPosA", "5"},
    {"Channel", "VerticalAminusBPosB", "-6"}, {"Channel", "VerticalBminusAPosA", "7"},
    {"Channel", "VerticalBminusAPosB", "-8"}, {"Channel", "VerticalXYPosA", "9"},
    {"Channel", "VerticalXYPosB", "10"}, {"Channel", "VerticalAplusBPos", "11"},
    {"ChannelA", "TimeDivision", "3"}, {"ChannelA", "ZoomY", "2"}, {"ChannelA", "Trigger", "7"},
    {"ChannelB", "TimeDivision", "-2"}, {"ChannelB", "ZoomY", "3"}, {"ChannelB", "Trigger", "9"},
    {"Generator", "WaveFunctL", "2"}, {"Generator", "WaveFunctR", "3"}, {"Generator", "Phase", "12.5"},
    {"Generator", "Left", "0"}, {"Generator", "Right", "0"}, {"Generator", "StayOnTop", "0"},
    {"Generator", "Level", "5000"}, {"Generator", "LevelL", "6000"}, {"Generator", "LevelR", "7000"},
    {"Generator", "FreqA", "1234.5"}, {"Generator", "FreqB", "2345.25"}, {"Generator", "Syncro", "1"},
    {"Generator", "PositionY", "11"}, {"Generator", "PositionX", "12"}, {"Generator", "TypeOfPos", "0"},
    {"Generator", "Buff", "3"}, {"Generator", "NumOfBuff", "4"}, {"Generator", "FreqCamp", "2"},
    {"Generator", "FreqCampGen", "44100"}, {"Generator", "BitPerS", "24"}, {"Generator", "FromFreq", "20"},
    {"Generator", "ToFreq", "15000"}, {"Generator", "TimeToSweep", "12"}, {"Generator", "Direction", "1"},
    {"Generator", "CustomFunction", "\\KL\\Other.fun"}, {"Generator", "BreakPointTriangleL", "0.25"},
    {"Generator", "BreakPointTriangleR", "0.125"}, {"Generator", "ActiveSheet", "3"},
    {"Generator", "PulseWidth", "250"}, {"Generator", "PulseRepetition", "750"},
    {"Generator", "PulseNumber", "10"}, {"Generator", "TypeOfRepetition", "2"}, {"Generator", "Loop", "1"},
    {"Filter", "DiodeL", "1"}, {"Filter", "DiodeR", "1"}, {"Filter", "DCremovalL", "1"},
    {"Filter", "DCremovalR", "1"},
    {"Freq", "PositionY", "21"}, {"Freq", "PositionX", "22"}, {"Freq", "TypeOfPos", "0"},
    {"Freq", "Width", "700"}, {"Freq", "Height", "150"},
    {"Feature", "STARTpFreq", "-10"}, {"Feature", "Vzero", "30000"}, {"Feature", "SmoothWindow", "3"},
    {"Chart", "AvSpectrum", "2"}, {"Chart", "TimeSeries", "0"}, {"Chart", "NumOfPreBuff", "3"},
    {"Main", "Averaging", "2"}, {"Main", "Float", "0"}, {"Main", "Scope", "1"}, {"Main", "Spectrum", "1"},
    {"Main", "MainWinTop", "15"}, {"Main", "MainWinLeft", "25"}, {"Main", "MainWinHeight", "650"},
    {"Main", "MainWinWidth", "780"}, {"Main", "Position", "0"}, {"Main", "State", "0"},
    {"Main", "ScopeTop", "30"}, {"Main", "ScopeLeft", "31"}, {"Main", "ScopeHeight", "300"},
    {"Main", "ScopeWidth", "480"}, {"Main", "ScopePosition", "0"}, {"Main", "SpectrumTop", "40"},
    {"Main", "SpectrumLeft", "41"}, {"Main", "SpectrumHeight", "360"}, {"Main", "SpectrumWidth", "570"},
    {"Main", "SpectrumPosition", "0"}, {"Main", "YzoomPL", "60"}, {"Main", "YzoomPLOG", "5"},
    {"Main", "YzoomPLINVOLT", "90"},
    {"Octaves", "Grouping", "1"}, {"Calibrate", "Cal", "1"}, {"Calibrate", "NameCal", "cal\\x.cal"},
    {"Feature", "LogX", "0"},
    {"Filters", "FiltChA", "1"}, {"Filters", "FiltChB", "2"}, {"Filters", "CutOffF1A", "4000.5"},
    {"Filters", "CutOffF2A", "4500"}, {"Filters", "CutOffF1B", "1500"}, {"Filters", "CutOffF2B", "2500.25"},
    {"Filters", "Tap", "64"},
    {"Phase", "PhaseTop", "0"}, {"Phase", "PhaseLeft", "230"}, {"Phase", "PhaseHeight", "340"},
    {"Phase", "PhaseWidth", "570"}, {"Phase", "PhasePosition", "3"}, {"Phase", "LogX", "1"},
    {"Phase", "Averaging", "2"}, {"Phase", "YZoom", "3"}, {"Phase", "Start", "90"}, {"Phase", "Xpos", "4"},
    {"Phase", "Phase", "1"}, {"Phase", "PhaseThreshold", "-60"},
    {"Main", "8BIT", "0"}, {"Main", "16BIT", "0"}, {"Main", "24BIT", "1"}, {"Main", "Extensible", "1"},
    {"Main", "MonoStereo", "0"},
    {"Freq", "Resolution", "2"}, {"Freq", "Function", "1"}, {"Freq", "Threshold", "4000"},
    {"Freq", "PercPow", "12.5"},
    {"Mixer", "INBoard", "3"}, {"Mixer", "Level", "20000"}, {"Mixer", "OUTBoard", "0"},
    {"Mixer", "LevelOUT", "30000"},
    {"Trigger", "Slope", "0"}, {"Trigger", "DeltaThreshold", "30"}, {"Trigger", "DeltaThresholdR", "35"},
    {"VoltMeter", "VoltMeterPosition", "2"}, {"VoltMeter", "Top", "5"}, {"VoltMeter", "Left", "6"},
    {"VoltMeter", "Width", "400"}, {"VoltMeter", "Height", "120"}, {"VoltMeter", "Sot", "0"},
    {"VoltMeter", "VoltMeter", "1"}, {"VoltMeter", "Type", "2"},
    {"System", "Color left Chan", "1193046"}, {"System", "Color Right Chan", "2"},
    {"System", "Color left + Right Channel", "3"}, {"System", "Color Background", "4"},
    {"System", "Color difference Channel", "5"}, {"System", "Color Transfer Function", "6"},
    {"System", "Color Main Panel", "7"}, {"System", "Color cross Channel", "8"}, {"System", "Color ZRLC", "9"},
    {"System", "Left panel scope", "32"}, {"System", "Right panel scope", "34"},
    {"Spectrum", "THD", "1"}, {"Spectrum", "True X value", "1"}, {"Spectrum", "THD+N", "1"},
    {"System", "DIVX", "12"}, {"System", "DIVY", "6"},
    {"LCompensation", "N-point", "6"}, {"LCompensation", "TypeOfSpline", "1"},
    {"LCompensation", "FileName", "a.cmp"}, {"LCompensation", "Enabled", "1"}, {"LCompensation", "Standard", "2"},
    {"RCompensation", "N-point", "7"}, {"RCompensation", "TypeOfSpline", "1"},
    {"RCompensation", "FileName", "b.cmp"}, {"RCompensation", "Enabled", "1"}, {"RCompensation", "Standard", "3"},
    {"Spectrum", "FreqRange", "0"}, {"Spectrum", "Upper", "15000"}, {"Spectrum", "Lower", "100"},
    {"Spectrum", "PixY", "1"}, {"Spectrum", "PixYS", "1"},
    {"THD", "Start", "500"}, {"THD", "Stop", "4000"}, {"THD", "Step", "500"}, {"THD", "THDtype", "1"},
    {"Generator", "Mean", "1.5"}, {"Generator", "StdDev", "2.5"}, {"Generator", "Distribution", "1"},
    {"Generator", "THDlev", "50"},
    {"ZRLC", "p1", "11"}, {"ZRLC", "p2", "101"}, {"ZRLC", "p3", "1001"}, {"ZRLC", "p4", "10001"},
    {"ZRLC", "p5", "100001"}, {"ZRLC", "p6", "1000001"}, {"ZRLC", "p1u", "0.1"}, {"ZRLC", "p2u", "0.2"},
    {"ZRLC", "p3u", "0.3"}, {"ZRLC", "p4u", "0.4"}, {"ZRLC", "p5u", "0.5"}, {"ZRLC", "p6u", "0.6"},
    {"ZRLC", "Reference", "2"}, {"ZRLC", "AutoManual", "0"}, {"ZRLC", "Units", "1"}, {"ZRLC", "UnitsL", "2"},
    {"ZRLC", "UnitsC", "3"}, {"ZRLC", "Frequency", "50"}, {"ZRLC", "TareC", "1.5"}, {"ZRLC", "TareL", "2.5"},
    {"ZRLC", "TareR", "3.5"}, {"ZRLC", "TareZ", "4.5"}, {"ZRLC", "TareI", "5.5"}, {"ZRLC", "AutoRange", "1"},
    {"ZRLC", "CalibrationBalance", "1.1"}, {"ZRLC", "CalibrationPhase", "2.2"},
    {"ZRLC", "MeasurementMethod", "1"},
    {"Main", "Delay A ch", "3"}, {"Main", "Delay B ch", "4"},
    {"ValuesLeft", "Enabled", "1"}, {"ValuesRight", "Enabled", "1"},
    {"ZRLC", "SweepIndex", "5"}, {"ZRLC", "Start", "200"}, {"ZRLC", "Stop", "3000"}, {"ZRLC", "SweepRes", "20"},
    {"ZRLC", "Auto Bias", "0"}, {"ZRLC", "Swap", "1"}, {"ZRLC", "LOOPsingen", "0"},
    {"Feature", "Output level", "70"},
    {"ZRLC", "Type", "1"}, {"ZRLC", "CA", "1"}, {"ZRLC", "easy", "1"},
    {"MCM", "Level A", "100"}, {"MCM", "Level B", "200"}, {"MCM", "Freq A", "1500"}, {"MCM", "Freq B", "700"},
    {"MCM", "Phase", "45"}, {"MCM", "WaveFormA", "1"}, {"MCM", "WaveFormB", "2"}, {"MCM", "Quantization", "4"},
    {"MCM", "Jitter", "1"}, {"MCM", "Offset", "2"}, {"MCM", "Gain", "3"}, {"MCM", "Noise", "1"},
    {"MCM", "Integral", "2"}, {"MCM", "Differential", "3"}, {"MCM", "Coverage", "3"}, {"MCM", "OnMean", "0"},
    {"MCM", "MeanWhite", "10"}, {"MCM", "MeanWhiteR", "20"}, {"MCM", "StdDevWhite", "6"},
    {"MCM", "StdDevWhiteR", "7"},
    {"UC", "Coverage", "3"}, {"UC", "NumInt", "50"}, {"UC", "Min", "-1000"}, {"UC", "Max", "2000"},
    {"UC", "NumPointRefresh", "20"}, {"UC", "Auto", "0"}, {"UC", "Arm", "1"},
    {"ZRLC", "Avg", "5"}, {"Viewer", "Manual", "0"},
};

// Keys whose saved value does not come from the file read: no reader reads
// them, or a save always writes the same value.
const std::set<std::string> NotRestored = {"Feature/YzoomFreq", "System/Left panel scope float",
                                           "System/Right panel scope float"};

// Keys that applying the configuration sets whatever the file said: the
// transform is always on after a load, compensation files that do not exist
// are forgotten, a zoomed frequency axis shows one point per pixel, and the
// phase meter scrolls with the spectrum ("PosXfreq").
const std::map<std::string, std::string> AppliedInstead = {{"Feature/FFTon", "1"},
                                                           {"LCompensation/FileName", ""},
                                                           {"RCompensation/FileName", ""},
                                                           {"Spectrum/PixY", "0"},
                                                           {"Phase/Xpos", "3"}};

TEST_F(ConfigFile, SaveQuitAndStartAgainRestoresEverySetting)
{
    // One header per section, as a save writes them: a second header of
    // the same name would never be read.
    std::vector<std::string> sections;
    std::map<std::string, std::string> body;
    for (const KeyValue& kv : NonDefaults) {
        if (!body.count(kv.section))
            sections.push_back(kv.section);
        body[kv.section] += std::string(kv.key) + "=" + kv.value + "\n";
    }
    std::string text;
    for (const std::string& section : sections)
        text += "[" + section + "]\n" + body[section];
    WriteIni(text);
    Start();
    SaveTo();
    Restart();
    const std::string second = Path("second.INI");
    SaveTo(second);

    // The main window's place and size come back as a start from the file
    // gives them: fitted into this screen and the window's minimum.
    auto fileValue = [](const char* key) {
        for (const KeyValue& kv : NonDefaults)
            if (std::string(kv.section) == "Main" && kv.key == std::string(key))
                return std::stoi(kv.value);
        return 0;
    };
    const TWindowRect place =
        FitIntoWorkArea({fileValue("MainWinLeft"), fileValue("MainWinTop"), fileValue("MainWinWidth"),
                         fileValue("MainWinHeight")},
                        {}, ScreenWorkArea(), 790, 700);
    const std::map<std::string, std::string> fitted = {
        {"Main/MainWinLeft", std::to_string(place.Left)},
        {"Main/MainWinTop", std::to_string(place.Top)},
        {"Main/MainWinWidth", std::to_string(place.Width)},
        {"Main/MainWinHeight", std::to_string(place.Height)}};

    TIniFile ini(second);
    std::set<std::string> covered;
    for (const KeyValue& kv : NonDefaults) {
        const std::string id = std::string(kv.section) + "/" + kv.key;
        covered.insert(id);
        const String saved = ini.ReadString(kv.section, kv.key, "(missing)");
        if (fitted.count(id)) {
            EXPECT_EQ(saved, fitted.at(id)) << id;
            continue;
        }
        if (AppliedInstead.count(id)) {
            EXPECT_EQ(saved, AppliedInstead.at(id)) << id;
            continue;
        }
        double a = 0, b = 0;
        if (TryStrToFloat(saved, a, FileFormatSettings) && TryStrToFloat(kv.value, b, FileFormatSettings))
            EXPECT_DOUBLE_EQ(a, b) << id;
        else
            EXPECT_EQ(saved, kv.value) << id;
    }
    // Every key is covered, by the table above or as not restored.
    for (const TConfigKey& k : ConfigKeys) {
        const std::string id = std::string(k.Section) + "/" + k.Key;
        EXPECT_TRUE(covered.count(id) || NotRestored.count(id)) << id;
    }
    EXPECT_EQ(covered.size() + NotRestored.size(), 269u);
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
