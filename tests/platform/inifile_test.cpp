#include "vcl/IniFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A fresh folder per test, removed afterwards.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/korvelle-ini-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        path_ = folder_ + "/korvelle.INI";
    }
    void TearDown() override
    {
        ::chmod(folder_.c_str(), 0700);
        fs::remove_all(folder_);
    }

    void Put(const std::string& text) const
    {
        std::ofstream out(path_, std::ios::binary);
        out << text;
    }
    std::string Get() const
    {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::size_t EntriesInFolder() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }

    std::string folder_;
    std::string path_;
};

}  // namespace

TEST_F(IniFileTest, ReadsValuesWithTheirDefaults)
{
    // CRLF line ends, blanks around names and values, comments, odd lines.
    Put("; written by hand\r\n"
        "stray=before any section\r\n"
        "[Device]\r\n"
        "  Points = 7  \r\n"
        "Sampling=40960\r\n"
        "hex=0x1F\r\n"
        "HexColour=0xFF00000F\r\n"
        "bad=12abc\r\n"
        "Neg=-5\r\n"
        "this line has no equals sign\r\n"
        "[Flags]\r\n"
        "a=1\r\nb=0\r\nc=2\r\nd=-1\r\ne=yes\r\nempty=\r\n"
        "[Floats]\r\n"
        "f1=1.5\r\nf2=1,5\r\nf3= 2.5E-3 \r\nf4=abc\r\nf5=1E20\r\nf6=-0.1\r\n"
        "[device]\r\n"
        "Points=99\r\n");
    TIniFile ini(path_);

    struct IntCase {
        const char *section, *key;
        int fallback, expected;
    } const ints[] = {
        {"device", "POINTS", 6, 7},  {"DEVICE", "sampling", 0, 40960}, {"Device", "hex", 0, 31},
        {"Device", "HexColour", 0, static_cast<int>(0xFF00000Fu)},      {"Device", "bad", 99, 99},
        {"Device", "Neg", 0, -5},    {"Device", "missing", 6, 6},      {"Nowhere", "Points", 6, 6},
        {"Flags", "empty", 4, 4},    {"", "stray", 3, 3},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(ini.ReadInteger(c.section, c.key, c.fallback), c.expected) << c.section << "/" << c.key;

    struct BoolCase {
        const char* key;
        bool fallback, expected;
    } const bools[] = {
        {"a", false, true}, {"b", true, false}, {"c", false, true},    {"d", false, true},
        {"e", true, true},  {"e", false, false}, {"empty", true, true}, {"none", true, true},
    };
    for (const BoolCase& c : bools)
        EXPECT_EQ(ini.ReadBool("flags", c.key, c.fallback), c.expected) << c.key << " fallback " << c.fallback;

    struct FloatCase {
        const char* key;
        double expected;
    } const floats[] = {
        {"f1", 1.5}, {"f2", -1.0}, {"f3", 2.5e-3}, {"f4", -1.0}, {"f5", 1e20}, {"f6", -0.1}, {"none", -1.0},
    };
    for (const FloatCase& c : floats)
        EXPECT_EQ(ini.ReadFloat("Floats", c.key, -1.0), c.expected) << c.key;

    EXPECT_EQ(ini.ReadString("Device", "Sampling", "x"), "40960");
    EXPECT_EQ(ini.ReadString("Flags", "empty", "x"), "");
    EXPECT_EQ(ini.ReadString("Flags", "none", "x"), "x");

    EXPECT_EQ(ini.ReadSection("device"),
              (std::vector<String>{"Points", "Sampling", "hex", "HexColour", "bad", "Neg"}));
    EXPECT_EQ(ini.ReadSections(), (std::vector<String>{"Device", "Flags", "Floats"}));
    EXPECT_EQ(ini.ReadSectionValues("Flags"),
              (std::vector<String>{"a=1", "b=0", "c=2", "d=-1", "e=yes", "empty="}));
    EXPECT_TRUE(ini.SectionExists("FLOATS"));
    EXPECT_FALSE(ini.SectionExists("Channel"));
    EXPECT_TRUE(ini.ValueExists("Device", "neg"));
    EXPECT_FALSE(ini.ValueExists("Device", "nothing"));

    TIniFile missing(folder_ + "/none.INI");
    EXPECT_EQ(missing.ReadInteger("Device", "Points", 6), 6);
    EXPECT_FALSE(missing.SectionExists("Device"));
    EXPECT_TRUE(missing.ReadSections().empty());
}

TEST_F(IniFileTest, WritesInPlaceAndKeepsEveryOtherLine)
{
    Put("; Korvelle settings\r\n"
        "[Device]\r\n"
        "Points=6\r\n"
        "Foreign=keep me\r\n"
        "\r\n"
        "; closes Device\r\n"
        "[Other]\r\n"
        "odd line without equals\r\n"
        "x=1");  // no line end at the end of the file
    TIniFile ini(path_);
    ini.WriteInteger("device", "POINTS", 9);    // existing key: its line, its spelling
    ini.WriteString("Device", "NewKey", "v  a");  // after the last entry, above the blank line
    ini.WriteBool("NewSection", "Flag", true);   // new section at the end
    ini.WriteFloat("Other", "y", 0.1);           // after x=1, the section's last entry
    EXPECT_EQ(Get(),
              "; Korvelle settings\n"
              "[Device]\n"
              "Points=9\n"
              "Foreign=keep me\n"
              "NewKey=v  a\n"
              "\n"
              "; closes Device\n"
              "[Other]\n"
              "odd line without equals\n"
              "x=1\n"
              "y=0.1\n"
              "[NewSection]\n"
              "Flag=1\n");

    ini.DeleteKey("other", "X");
    ini.EraseSection("newsection");
    ini.DeleteKey("Nowhere", "x");  // nothing to delete: no change
    ini.WriteString("Empty", "k", "line1\nline2");
    EXPECT_EQ(Get(),
              "; Korvelle settings\n"
              "[Device]\n"
              "Points=9\n"
              "Foreign=keep me\n"
              "NewKey=v  a\n"
              "\n"
              "; closes Device\n"
              "[Other]\n"
              "odd line without equals\n"
              "y=0.1\n"
              "[Empty]\n"
              "k=line1 line2\n");
    EXPECT_EQ(ini.ReadString("Device", "newkey", ""), "v  a");
}

TEST_F(IniFileTest, NumbersAlwaysUseThePoint)
{
    const char oldDecimal = DecimalSeparator();
    SetDecimalSeparator(',');  // the display choice must not reach the file
    TIniFile ini(path_);
    struct Case {
        double value;
        const char* text;
    } const cases[] = {
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {-2.5, "-2.5"},
        {40960, "40960"},
        {1e20, "1E20"},
        {1e-5, "1E-5"},
        {123456789012345678.0, "1.23456789012346E17"},
        {-0.0, "0"},
    };
    for (const Case& c : cases) {
        ini.WriteFloat("Floats", "v", c.value);
        EXPECT_EQ(ini.ReadString("Floats", "v", ""), c.text);
        // Fifteen digits: the value comes back to within half a step of its 15th digit.
        EXPECT_NEAR(ini.ReadFloat("Floats", "v", -1), c.value, std::abs(c.value) * 5e-15);
    }
    ini.WriteString("Floats", "comma", "1,5");
    EXPECT_EQ(ini.ReadFloat("Floats", "comma", 7.0), 7.0);
    SetDecimalSeparator(oldDecimal);

    ini.WriteBool("B", "t", true);
    ini.WriteBool("B", "f", false);
    ini.WriteInteger("B", "colour", static_cast<int>(0xFF00000Fu));
    EXPECT_EQ(ini.ReadString("B", "t", ""), "1");
    EXPECT_EQ(ini.ReadString("B", "f", ""), "0");
    EXPECT_EQ(ini.ReadString("B", "colour", ""), "-16777201");
    EXPECT_EQ(ini.ReadInteger("B", "colour", 0), static_cast<int>(0xFF00000Fu));
}

TEST_F(IniFileTest, EveryWriteReplacesTheFileAtomically)
{
    Put("[A]\nk=old\n");
    struct stat before {};
    ASSERT_EQ(::stat(path_.c_str(), &before), 0);
    ::chmod(path_.c_str(), 0640);

    TIniFile ini(path_);
    TIniFile other(path_);
    EXPECT_EQ(other.ReadString("A", "k", ""), "old");
    ini.WriteString("A", "k", "new");
    struct stat after {};
    ASSERT_EQ(::stat(path_.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "a new file renamed over the old one";
    EXPECT_EQ(after.st_mode & 0777, 0640u) << "the file keeps its permissions";
    EXPECT_EQ(EntriesInFolder(), 1u) << "no temporary file left";
    // Another object on the same file sees the write, and its own writes
    // keep it.
    EXPECT_EQ(other.ReadString("A", "k", ""), "new");
    other.WriteString("A", "j", "2");
    ini.WriteString("A", "i", "3");
    EXPECT_EQ(Get(), "[A]\nk=new\nj=2\ni=3\n");

    // A batch reaches the disk once, at its end.
    ini.BeginUpdate();
    ini.WriteString("B", "x", "1");
    ini.WriteString("B", "y", "2");
    EXPECT_EQ(Get(), "[A]\nk=new\nj=2\ni=3\n");
    EXPECT_EQ(ini.ReadString("B", "y", ""), "2");
    ini.EndUpdate();
    EXPECT_EQ(Get(), "[A]\nk=new\nj=2\ni=3\n[B]\nx=1\ny=2\n");
}

TEST_F(IniFileTest, AFailedWriteThrowsAndLeavesTheOldFile)
{
    const std::string original = "[A]\nk=old\n";
    Put(original);
    TIniFile ini(path_);

    // A full disk: the file-size limit makes the temporary file's write fail.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit oldLimit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
    rlimit small = oldLimit;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        ini.WriteString("A", "k", std::string(100, 'x'));
    } catch (const EIniFileException& e) {
        threw = true;
        EXPECT_NE(e.Message().find(path_), std::string::npos) << e.Message();
    }
    ::setrlimit(RLIMIT_FSIZE, &oldLimit);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(threw);
    EXPECT_EQ(Get(), original);
    EXPECT_EQ(EntriesInFolder(), 1u) << "the temporary file is removed";
    EXPECT_EQ(ini.ReadString("A", "k", ""), "old") << "reads show the file, not the lost write";

    // A folder where nothing can be created.
    ::chmod(folder_.c_str(), 0500);
    const bool folderIsWritable = ::access(folder_.c_str(), W_OK) == 0;  // the superuser writes anyway
    if (!folderIsWritable) {
        EXPECT_THROW(ini.WriteInteger("A", "k", 5), EIniFileException);
        EXPECT_EQ(Get(), original);
    }
    ::chmod(folder_.c_str(), 0700);

    // A folder that does not exist.
    TIniFile nowhere(folder_ + "/no/such/folder/x.INI");
    EXPECT_THROW(nowhere.WriteBool("A", "b", true), EIniFileException);
    EXPECT_FALSE(nowhere.ValueExists("A", "b"));
}
