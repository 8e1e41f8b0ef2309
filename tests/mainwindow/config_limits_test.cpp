// Hostile configuration files: every numeric key at the extremes of what a
// file can hold, one key at a time and all at once. The program starts
// within its memory budget, shows the main window, captures, and lists the
// changed values in one box.
#include "CaptureFixture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include <unistd.h>

#include "engine/MonteCarlo.h"
#include "generator/GenData.h"
#include "generator/GenFun.h"
#include "impedance/RLCmeter1.h"
#include "settings/ConfigFile.h"
#include "settings/ConfigRecords.h"
#include "settings/ConfigLimits.h"
#include "support/Repeats.h"
#include "vcl/Forms.h"
#include "win/MMSystem.h"

namespace {

const char* const Extremes[] = {"2147483647", "-2147483648", "-1", "1e308", "NaN"};

// The resident memory of this process, in MB.
double ResidentMB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The memory budget of a start at any settings: what the largest settings
// may take while capturing (200 MB), with room for the test program itself.
// The address sanitizer's shadow memory and its quarantine of freed blocks
// take several times as much; a file that asks for gigabytes still shows.
constexpr double BudgetMB = UnderSanitizers ? 1500 : 260;

// Under the sanitizers a file load takes a second, so each extreme there
// loads every fifth key, shifted by one per extreme: every key is still
// loaded once, at one of the extremes. The full table runs in the normal
// build.
constexpr std::size_t KeyStride = UnderSanitizers ? 5 : 1;

std::vector<const TConfigKey*> NumericKeys()
{
    std::vector<const TConfigKey*> keys;
    for (const TConfigKey& k : ConfigKeys)
        if (k.Kind != ckString)
            keys.push_back(&k);
    return keys;
}

// One file with the given keys set to value, sections in table order.
std::string FileWith(const std::vector<const TConfigKey*>& keys, const std::string& value)
{
    std::map<std::string, std::vector<std::string>> bySection;
    std::vector<std::string> order;
    for (const TConfigKey* k : keys) {
        if (!bySection.count(k->Section))
            order.push_back(k->Section);
        bySection[k->Section].push_back(std::string(k->Key) + "=" + value);
    }
    std::ostringstream text;
    for (const std::string& s : order) {
        text << "[" << s << "]\n";
        for (const std::string& line : bySection[s])
            text << line << "\n";
    }
    return text.str();
}

}  // namespace

// Every numeric key has its range, switches and integers take only
// integers, and every fixed default lies inside its own range.
TEST(ConfigLimitTable, CoversEveryNumericKeyAndHoldsItsDefault)
{
    std::set<std::string> limited;
    for (const TConfigLimit& l : ConfigLimits)
        EXPECT_TRUE(limited.insert(std::string(l.Section) + "/" + l.Key).second) << l.Section << " " << l.Key;
    for (const TConfigKey* k : NumericKeys()) {
        const TConfigLimit* limit = FindConfigLimit(k->Section, k->Key);
        ASSERT_NE(limit, nullptr) << k->Section << " " << k->Key;
        EXPECT_EQ(limit->Integer, k->Kind != ckFloat) << k->Section << " " << k->Key;
        const TConfigRange range = RangeOf(*limit);
        EXPECT_LE(range.Min, range.Max) << k->Section << " " << k->Key;
        if (k->Default && limit->Kind == lkFixed) {
            String text = k->Default;
            std::vector<TConfigCorrection> changes;
            EXPECT_TRUE(CheckConfigValue(k->Section, k->Key, text, &changes)) << k->Section << " " << k->Key;
            EXPECT_TRUE(changes.empty()) << k->Section << " " << k->Key << " default " << k->Default;
        }
    }
    EXPECT_EQ(limited.size(), NumericKeys().size());
    EXPECT_EQ(FindConfigLimit("Device", "Sampling"), nullptr);  // a text key: no range
}

// Each numeric key alone at each extreme: a value outside the range comes
// back as the nearest end of it, a text that is no finite number (or no
// integer for an integer key) is refused; each change is reported once with
// the text read and the value used.
TEST(ConfigLimitTable, EachKeyAtEachExtremeIsBroughtIntoItsRangeOrRefused)
{
    for (const TConfigKey* k : NumericKeys()) {
        const TConfigLimit& limit = *FindConfigLimit(k->Section, k->Key);
        const TConfigRange range = RangeOf(limit);
        for (const char* extreme : Extremes) {
            const std::string where = std::string(k->Section) + "/" + k->Key + "=" + extreme;
            String text = extreme;
            std::vector<TConfigCorrection> changes;
            const bool accepted = CheckConfigValue(k->Section, k->Key, text, &changes);
            const double read = std::strtod(extreme, nullptr);
            const bool number = std::isfinite(read) && (!limit.Integer || std::abs(read) <= 2147483648.0);
            EXPECT_EQ(accepted, number) << where;
            if (!accepted) {
                ASSERT_EQ(changes.size(), 1u) << where;
                EXPECT_EQ(changes[0].Read, extreme) << where;
                EXPECT_NE(changes[0].Used.find("default"), std::string::npos) << where;
                continue;
            }
            const double expected = std::min(std::max(read, range.Min), range.Max);
            EXPECT_EQ(std::strtod(text.c_str(), nullptr), expected) << where;
            const bool screen = limit.Kind >= lkScreenX && limit.Kind <= lkScreenHeight;
            EXPECT_EQ(changes.size(), expected == read || screen ? 0u : 1u) << where;
            if (!changes.empty()) {
                EXPECT_EQ(changes[0].Section, k->Section);
                EXPECT_EQ(changes[0].Key, k->Key);
                EXPECT_EQ(changes[0].Read, extreme);
                EXPECT_EQ(changes[0].Used, text);
            }
        }
    }
}

TEST(ConfigLimitTable, WindowPlacesAndSizesStayOnTheScreen)
{
    const TWorkArea area = ScreenWorkArea();
    ASSERT_GT(area.Width, 0);
    const TConfigLimit& width = *FindConfigLimit("Main", "MainWinWidth");
    const TConfigLimit& left = *FindConfigLimit("Main", "ScopeLeft");
    const TConfigLimit& panel = *FindConfigLimit("System", "Left panel scope");
    EXPECT_EQ(RangeOf(width).Max, area.Width);
    EXPECT_EQ(RangeOf(width).Min, 0);
    EXPECT_EQ(RangeOf(left).Max, area.Left + area.Width);
    EXPECT_EQ(RangeOf(panel).Max, 400);
}

TEST(ConfigLimitTable, TheBoxListsKeyValueReadAndValueUsedAndCountsTheRest)
{
    std::vector<TConfigCorrection> list;
    for (int i = 0; i < MaxListedCorrections + 3; ++i)
        list.push_back({"System", "Left panel scope", "2147483647", "400"});
    list[0] = {"UC", "NumInt", "NaN", "100 (the default)"};
    const String text = ConfigCorrectionsText("/tmp/k.INI", list);
    EXPECT_NE(text.find("/tmp/k.INI"), std::string::npos);
    EXPECT_NE(text.find("[UC] NumInt = NaN  ->  100 (the default)\n"), std::string::npos);
    EXPECT_NE(text.find("[System] Left panel scope = 2147483647  ->  400\n"), std::string::npos);
    EXPECT_NE(text.find("... and 3 more."), std::string::npos);
}

using ConfigLimitsStart = CaptureFixture;

// One key at a time, loaded into the running program ("Open Config" does
// the same read): the program stays within its budget after every file.
// The program is built once per extreme, so that 264 keys x 5 values stay
// quick.
TEST_F(ConfigLimitsStart, EachKeyAloneAtEachExtremeKeepsTheProgramWithinItsBudget)
{
    const std::string path = (folder_ / "one.INI").string();
    const std::vector<const TConfigKey*> keys = NumericKeys();
    std::size_t round = 0;
    for (const char* extreme : Extremes) {
        for (std::size_t i = round++ % KeyStride; i < keys.size(); i += KeyStride) {
            const TConfigKey* k = keys[i];
            { std::ofstream(path, std::ios::binary) << FileWith({k}, extreme); }
            ScriptedDialogs().Clear();
            Form1->LoadConfiguration(path);
            // A value brought into range is one the handlers accept: none
            // of them shows a box of its own.
            for (const std::string& box : Boxes())
                ADD_FAILURE() << k->Section << "/" << k->Key << "=" << extreme << ": " << box;
            ASSERT_LT(ResidentMB(), BudgetMB) << k->Section << "/" << k->Key << "=" << extreme;
            ASSERT_LE(Form1->PaintBox3->Width(), 400) << k->Section << "/" << k->Key << "=" << extreme;
        }
        TakeConfigCorrections();
        // The last of them applied and captured.
        Form1->ApplyLoadedSettings();
        Form1->Show();
        Press();
        ASSERT_TRUE(Form1->Capturing) << extreme;
        Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints) * 3);
        EXPECT_TRUE(ServeUntil([] { return Blocks() >= 2; })) << extreme;
        Press();
        ASSERT_FALSE(Form1->Capturing);
    }
}

// Every numeric key at once, at each extreme, read by a whole start: the
// main window shows, fits the screen, captures, and one box lists the
// changed values.
TEST_F(ConfigLimitsStart, EveryKeyAtOnceAtEachExtremeStartsShowsAndCaptures)
{
    const TWorkArea area = ScreenWorkArea();
    // The main window as a start without a file sizes it: no larger than
    // that or the screen, whatever the file says.
    Form1->Show();
    // (Inner sizes: the frame is the window system's.)
    const int widest = std::max(area.Width, Form1->ClientWidth());
    const int tallest = std::max(area.Height, Form1->ClientHeight());
    for (const char* extreme : Extremes) {
        { std::ofstream((folder_ / "korvelle.INI").string(), std::ios::binary) << FileWith(NumericKeys(), extreme); }
        delete Form1;
        ScriptedDialogs().Clear();
        ASSERT_TRUE(waveListDevices(120000, nullptr));  // its end never falls inside a test
        Application->CreateForm(Form1);
        ASSERT_NE(Form1, nullptr);
        EXPECT_LT(ResidentMB(), BudgetMB) << extreme;
        const auto boxes = Boxes();
        const auto listing = std::count_if(boxes.begin(), boxes.end(), [](const std::string& b) {
            return b.find("cannot be used as they are") != std::string::npos;
        });
        EXPECT_EQ(listing, 1) << extreme;
        // A list index is brought to the list's own last entry, and the box
        // names that entry.
        if (std::string(extreme) == "2147483647") {
            const int last = Setting->ComboBox3->Items()->Count() - 1;
            EXPECT_EQ(Setting->ComboBox3->ItemIndex(), last);
            const std::string line = "[Device] Points = 2147483647  ->  " + std::to_string(last) + "\n";
            EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(),
                                    [&line](const std::string& b) { return b.find(line) != std::string::npos; }))
                << line;
        }
        // Apart from the listing, only the device warnings of a start with
        // devices that do not exist.
        for (const std::string& b : boxes)
            EXPECT_TRUE(b.find("cannot be used as they are") != std::string::npos ||
                        b.find("device") != std::string::npos || b.find("Device") != std::string::npos)
                << extreme << ": " << b;
        Form1->Show();
        EXPECT_TRUE(Form1->Visible()) << extreme;
        EXPECT_LE(Form1->ClientWidth(), widest) << extreme;
        EXPECT_LE(Form1->ClientHeight(), tallest) << extreme;
        EXPECT_LE(Form1->PaintBox3->Width(), 400) << extreme;
        EXPECT_LE(Form1->PaintBox4->Width(), 400) << extreme;
        Form1->InputDevice = 1;
        ScriptedDialogs().Clear();
        ScriptedDialogs().QueueButton(IDOK);  // a long block asks first
        Press();
        ASSERT_TRUE(Form1->Capturing) << extreme;
        Loopback().AdvanceFrames(std::uint64_t(Form1->BufferPoints) * 3);
        EXPECT_TRUE(ServeUntil([] { return Blocks() >= 2; })) << extreme;
        EXPECT_LT(ResidentMB(), BudgetMB) << extreme;
        Press();
        ASSERT_FALSE(Form1->Capturing);
    }
}

namespace {

struct SavedValue {
    std::string section, key, value;
};

// The numeric keys of a saved file, in file order.
std::vector<SavedValue> NumericValuesIn(const std::string& path)
{
    std::vector<SavedValue> values;
    std::ifstream file(path);
    std::string line, section;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos && FindConfigLimit(section, line.substr(0, eq)))
            values.push_back({section, line.substr(0, eq), line.substr(eq + 1)});
    }
    return values;
}

}  // namespace

// What the program saves, the next start reads back without a word. The
// choices that follow the block size or the sample format are taken at the
// far end of what the program offers: the last bin of every list at 65536
// points (the impedance meter's frequency, the sweep's start, the armed
// bin), error terms and histogram limits at the 24-bit full scale (kept
// when the format goes back to 16 bits), a generator rate typed in, and a
// THD sweep up to half of 192000 Hz.
TEST_F(ConfigLimitsStart, WhatTheProgramSavesTheNextStartReadsBackUnchanged)
{
    Setting->ComboBox3->SetText("65536");
    ASSERT_EQ(Setting->ComboBox3->Text(), "65536");
    Form1->SamplingRate = 44100;
    Form1->FftSize = 65536;
    Form1->FillFrequencyLists();
    ASSERT_NE(Impedance1, nullptr);
    ASSERT_EQ(Impedance1->ComboBox2->Items()->Count(), 32768);
    Impedance1->ComboBox2->SetItemIndex(32767);
    Impedance1->ComboBox2Change(Impedance1->ComboBox2);
    Setting->ComboBox11->SetItemIndex(32767);
    Setting->ComboBox11Change(Setting->ComboBox11);
    Form1->FreqUC->SetItemIndex(32768);  // after "DC"
    Form1->FreqUCChange(Form1->FreqUC);
    ASSERT_EQ(ZrlcData.Frequency, 32767);
    ASSERT_EQ(ZrlcData.SweepIndex, 32767);
    ASSERT_EQ(UncertaintySettings.Arm, 32768);

    Setting->ventiquattro->SetChecked(true);
    Setting->Edit40->SetText("16777215");
    Setting->Button58Click(Setting->Button58);
    Setting->Edit57->SetText("8388607");
    Setting->Edit58->SetText("-8388608");
    Setting->Button60Click(Setting->Button60);
    ASSERT_EQ(double(MonteCarloSettings.Quantization), 16777215.0);
    ASSERT_EQ(double(UncertaintySettings.Max), 8388607.0);
    // The counter's threshold at its bar's far end: the full scale.
    DATIFREQ.Threshold = 16777215;
    Setting->sedici->SetChecked(true);

    ASSERT_NE(GenFun, nullptr);
    GenFun->FreqCamp->SetText("50000");  // none of the list's
    GenFun->FreqCampChange(GenFun->FreqCamp);
    ASSERT_EQ(DatiGeneratore.FreqCamp, -1);
    Setting->ThdStart = 1000;
    Setting->ThdStop = 96000;
    Setting->ThdStep = 2000;

    const std::string path = (folder_ / "korvelle.INI").string();
    SaveConfiguration(path);
    const std::vector<SavedValue> saved = NumericValuesIn(path);
    ASSERT_EQ(saved.size(), NumericKeys().size());
    for (const SavedValue& v : saved) {
        String text = v.value;
        std::vector<TConfigCorrection> changes;
        EXPECT_TRUE(CheckConfigValue(v.section, v.key, text, &changes)) << v.section << "/" << v.key;
        EXPECT_EQ(text, v.value) << v.section << "/" << v.key;
        EXPECT_TRUE(changes.empty()) << v.section << "/" << v.key << "=" << v.value;
    }

    // The next start, as a person sees it: no box about the file's values,
    // neither the list of corrections nor a field's own refusal.
    delete Form1;
    ScriptedDialogs().Clear();
    ASSERT_TRUE(waveListDevices(120000, nullptr));
    Application->CreateForm(Form1);
    ASSERT_NE(Form1, nullptr);
    for (const std::string& box : Boxes())
        ADD_FAILURE() << box;
}
