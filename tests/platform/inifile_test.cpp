/*
 * Tests TIniFile against real files on disk: parsing with fallbacks, in-place edits that keep the
 * surrounding lines, number formats, and saves that go through a temporary and a rename. The
 * fixture gives a test its own folder and one INI path; Put and Get move raw bytes past the class,
 * so a test can set the file up and compare it exactly. EntriesInFolder then shows whether a save
 * left a temporary behind. Some tests change process-wide or folder state (file-size limit, signal
 * handler, decimal separator, folder permissions) and put it back before they end.
 */
#include "vcl/IniFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/resource.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A fresh folder per test, removed afterwards.
class IniFileTest : public ::testing::Test {
protected:
    // Only the folder is made here. The INI path is just a name until Put or a save creates the
    // file, so a test that skips Put starts with a missing file. mkdtemp writes the chosen name
    // into its argument, hence a writable array and not a string literal.
    void SetUp() override
    {
        char pattern[] = "/tmp/korvelle-ini-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        path_ = folder_ + "/korvelle.INI";
    }
    // The owner's permissions come back first, because a test may have stopped while the folder
    // was at 0500, and entries cannot be removed from a folder without write permission.
    void TearDown() override
    {
        ::chmod(folder_.c_str(), 0700);
        fs::remove_all(folder_);
    }

    // Overwrites the file directly, with no temporary. The stream closes on return, so the text is
    // in the file before a TIniFile opens it.
    void Put(const std::string& text) const
    {
        std::ofstream out(path_, std::ios::binary);
        out << text;
    }
    // Returns the exact bytes, so comparisons also cover line ends. A missing file gives an empty
    // string.
    std::string Get() const
    {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Counts direct entries only: a subfolder is one entry whatever it holds. With just the INI
    // file present the result is 1, and a leftover temporary makes it 2.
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
    // The text above ends with a second section header that differs only in case. Its Points=99
    // must not win: the first match, 7, is the value read.
    TIniFile ini(path_);

    // A text must be a number as a whole: "12abc" gives the fallback 99, not 12. Hex is accepted
    // up to 32 bits, so 0xFF00000F becomes the negative int with the same bits. An empty value
    // counts as no number, and a line above the first header cannot be reached through an empty
    // section name.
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

    // A number other than 0 is true, including 2 and -1. "yes" is not a number, so it is tried
    // with both fallbacks to show that the fallback decides.
    struct BoolCase {
        const char* key;
        bool fallback, expected;
    } const bools[] = {
        {"a", false, true}, {"b", true, false}, {"c", false, true},    {"d", false, true},
        {"e", true, true},  {"e", false, false}, {"empty", true, true}, {"none", true, true},
    };
    for (const BoolCase& c : bools)
        EXPECT_EQ(ini.ReadBool("flags", c.key, c.fallback), c.expected) << c.key << " fallback " << c.fallback;

    // The fallback is -1.0, so that result marks a text that was refused: the decimal comma in f2
    // and the letters in f4. The blanks around f3 do not matter.
    struct FloatCase {
        const char* key;
        double expected;
    } const floats[] = {
        {"f1", 1.5}, {"f2", -1.0}, {"f3", 2.5e-3}, {"f4", -1.0}, {"f5", 1e20}, {"f6", -0.1}, {"none", -1.0},
    };
    for (const FloatCase& c : floats)
        EXPECT_EQ(ini.ReadFloat("Floats", c.key, -1.0), c.expected) << c.key;

    EXPECT_EQ(ini.ReadString("Device", "Sampling", "x"), "40960");
    // A key with an empty value exists, so its text is returned and not the fallback; the integer
    // and boolean reads of the same key do fall back.
    EXPECT_EQ(ini.ReadString("Flags", "empty", "x"), "");
    EXPECT_EQ(ini.ReadString("Flags", "none", "x"), "x");

    // Names come back in file order and in the file's spelling. The line without an equals sign is
    // left out, and the repeated section adds neither a second Points here nor a second Device to
    // the section list.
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

// The names' hash and equality agree with SameText: texts equal without
// case hash alike, and only those are equal.
TEST(IniFileNames, HashAndEqualityIgnoreCaseOnly)
{
    // Only ASCII letters fold. Bytes above 127 must match exactly, so \xC4 and \xE4 differ. "["
    // and "{", like "@" and "`", are 0x20 apart just as "A" and "a" are, which catches a fold that
    // flips that bit without checking for a letter.
    const struct {
        std::string_view a, b;
        bool same;
    } cases[] = {
        {"Device", "device", true},  {"DEVICE", "Device", true}, {"", "", true},
        {"Line-Bar", "LINE-BAR", true}, {"\xC4x", "\xC4X", true}, {"Device", "Devices", false},
        {"Device", "Devic", false},  {"a", "b", false},          {"\xC4", "\xE4", false},
        {"[", "{", false},           {"@", "`", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TTextEqual()(c.a, c.b), c.same) << c.a << " " << c.b;
        EXPECT_EQ(TTextEqual()(c.a, c.b), SameText(String(c.a), String(c.b))) << c.a << " " << c.b;
        // Equal texts must share a hash or a hashed lookup would miss them. Different texts may
        // collide, so nothing is asked of their hashes.
        if (c.same) {
            EXPECT_EQ(TTextHash()(c.a), TTextHash()(c.b)) << c.a << " " << c.b;
        }
    }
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
    // The save writes plain LF ends although the file was read with CRLF, and the last line gains
    // the end it lacked, so y=0.1 starts on its own line.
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

    // Names match without case here too. Erasing a section takes its header along with its
    // entries.
    ini.DeleteKey("other", "X");
    ini.EraseSection("newsection");
    ini.DeleteKey("Nowhere", "x");  // nothing to delete: no change
    // A line break inside a value is stored as a blank; otherwise "line2" would become a line of
    // its own and be lost from the value on the next read.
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
    // The separator is shared by the whole process, so the old one is kept and restored for the
    // tests that follow.
    const char oldDecimal = DecimalSeparator();
    SetDecimalSeparator(',');  // the display choice must not reach the file
    TIniFile ini(path_);
    // Texts carry at most 15 significant digits, with no trailing zeros and no padding in the
    // exponent. Negative zero loses its sign.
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
    // Example of the tolerance: 123456789012345678 is written as 1.23456789012346E17, which is 322
    // off, while the limit is about 617. For zero the limit is 0, so the value must come back
    // exactly.
    for (const Case& c : cases) {
        ini.WriteFloat("Floats", "v", c.value);
        EXPECT_EQ(ini.ReadString("Floats", "v", ""), c.text);
        // Fifteen digits: the value comes back to within half a step of its 15th digit.
        EXPECT_NEAR(ini.ReadFloat("Floats", "v", -1), c.value, std::abs(c.value) * 5e-15);
    }
    // Still under the comma separator: the display setting must not make "1,5" readable either, so
    // the fallback 7 is returned.
    ini.WriteString("Floats", "comma", "1,5");
    EXPECT_EQ(ini.ReadFloat("Floats", "comma", 7.0), 7.0);
    SetDecimalSeparator(oldDecimal);

    ini.WriteBool("B", "t", true);
    ini.WriteBool("B", "f", false);
    ini.WriteInteger("B", "colour", static_cast<int>(0xFF00000Fu));
    EXPECT_EQ(ini.ReadString("B", "t", ""), "1");
    EXPECT_EQ(ini.ReadString("B", "f", ""), "0");
    // Integers are written as signed decimals: 0xFF00000F is 4278190095, less 4294967296 gives
    // -16777201. Reading that back yields the same bits.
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
    // This read comes before the other object's write, so anything this object remembers is out of
    // date by the time it reads again below.
    EXPECT_EQ(other.ReadString("A", "k", ""), "old");
    ini.WriteString("A", "k", "new");
    struct stat after {};
    ASSERT_EQ(::stat(path_.c_str(), &after), 0);
    // The old file still exists while its replacement is being written, so the two cannot share an
    // inode number. An equal number would mean the file was rewritten in place.
    EXPECT_NE(after.st_ino, before.st_ino) << "a new file renamed over the old one";
    EXPECT_EQ(after.st_mode & 0777, 0640u) << "the file keeps its permissions";
    EXPECT_EQ(EntriesInFolder(), 1u) << "no temporary file left";
    // Another object on the same file sees the write, and its own writes
    // keep it.
    EXPECT_EQ(other.ReadString("A", "k", ""), "new");
    // The two objects take turns. Each save must start from what is on disk now, or the second
    // would drop the key the first has just added.
    other.WriteString("A", "j", "2");
    ini.WriteString("A", "i", "3");
    EXPECT_EQ(Get(), "[A]\nk=new\nj=2\ni=3\n");

    // A batch reaches the disk once, at its end.
    ini.BeginUpdate();
    ini.WriteString("B", "x", "1");
    ini.WriteString("B", "y", "2");
    // Inside the batch the disk keeps the old text, while reads through the same object already
    // see the pending values.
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
    // Passing this limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write call fails with an error instead, and the save can report it.
    rlimit oldLimit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
    rlimit small = oldLimit;
    // The original text is 10 bytes and fits; the new one holds a value of 100 and does not. Only
    // the soft limit is lowered, so it can be raised again without privileges.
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
    // Mode 0500 leaves the INI file itself writable; the save fails because it cannot create its
    // temporary beside it.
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

TEST_F(IniFileTest, AReadFilterChangesOrRefusesTheTextsFound)
{
    Put("[A]\nBig=2147483647\nBad=NaN\nKeep=7\n");
    TIniFile ini(path_);
    std::vector<std::string> seen;
    // The filter gets the text before it is converted. It may replace the value through the
    // reference, and returning false makes the read give its fallback.
    ini.SetReadFilter([&seen](const String& section, const String& ident, String& value) {
        seen.push_back(section + "/" + ident + "=" + value);
        if (ident == "Big")
            value = "300";
        return ident != "Bad";
    });
    EXPECT_EQ(ini.ReadInteger("A", "Big", 30), 300);
    EXPECT_EQ(ini.ReadFloat("A", "Bad", 1.5), 1.5);
    EXPECT_EQ(ini.ReadInteger("A", "Keep", 0), 7);
    EXPECT_EQ(ini.ReadInteger("A", "Missing", 4), 4);  // not shown to the filter
    EXPECT_EQ(seen, (std::vector<std::string>{"A/Big=2147483647", "A/Bad=NaN", "A/Keep=7"}));
}

// Paths that are not regular files read as empty at once (no hang, no
// endless read) and are never written over.
TEST_F(IniFileTest, OnlyRegularFilesWithinTheSizeCapAreRead)
{
    // Opening a pipe for reading normally blocks until a writer appears, and there is none here,
    // so a plain open would hang the test.
    const std::string fifo = folder_ + "/fifo.INI";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = folder_ + "/zero.INI";
    fs::create_symlink("/dev/zero", zero);
    const std::string big = folder_ + "/big.INI";
    {
        // Eight bytes of valid entries followed by a full cap's worth of filler put the file 8
        // bytes over. X=5 stands at the very start, so reading -1 below shows that an oversized
        // file is not read in part.
        std::ofstream out(big, std::ios::binary);
        out << "[A]\nX=5\n";
        out << std::string(static_cast<std::size_t>(TIniFile::MaxFileBytes), ';');
    }
    const std::string folder = folder_ + "/sub.INI";
    fs::create_directory(folder);
    struct Case {
        std::string path;
        const char* reason;
    };
    for (const Case& c : {Case{fifo, "pipe"}, Case{zero, "device"}, Case{big, "larger than 16 MiB"},
                          Case{folder, "folder"}}) {
        EXPECT_NE(TIniFile::UnusableReason(c.path).find(c.reason), std::string::npos) << c.path;
        TIniFile ini(c.path);
        EXPECT_EQ(ini.ReadInteger("A", "X", -1), -1) << c.path;
        EXPECT_TRUE(ini.ReadSections().empty()) << c.path;
        EXPECT_THROW(ini.WriteInteger("A", "X", 1), EIniFileException) << c.path;
    }
    // The refused writes must leave the paths as they were: a rename would have put a regular file
    // in place of the pipe or the link.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(zero));
    EXPECT_EQ(fs::file_size(big), static_cast<std::uintmax_t>(TIniFile::MaxFileBytes) + 8);
    EXPECT_EQ(TIniFile::UnusableReason(path_), "");  // missing: fine, reads as defaults
    Put("[A]\nX=5\n");
    EXPECT_EQ(TIniFile::UnusableReason(path_), "");
}

TEST_F(IniFileTest, AReadOnlyFileIsNeverReplaced)
{
    Put("[A]\nX=5\n");
    // A rename needs write permission on the folder, not on the file, so mode 0444 alone would not
    // stop a save from replacing it. The refusal has to come from the class.
    ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
    TIniFile ini(path_);
    try {
        ini.WriteInteger("A", "X", 6);
        ADD_FAILURE() << "the write went through";
    } catch (const EIniFileException& e) {
        EXPECT_NE(e.Message().find("read-only"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(Get(), "[A]\nX=5\n");
    EXPECT_EQ(fs::status(path_).permissions() & fs::perms::all, fs::perms(0444));
    EXPECT_EQ(ini.ReadInteger("A", "X", 0), 5);
    EXPECT_EQ(EntriesInFolder(), 1u);
}

// A killed save leaves its temporary; the next save of the same file removes
// it, but not one that a live save still holds, nor other files' ones.
TEST_F(IniFileTest, ASaveRemovesTheTemporariesOfKilledSaves)
{
    Put("[A]\nX=5\n");
    // A temporary is the INI path plus ".tmp" and six characters. The name with seven and the one
    // belonging to other.INI fall outside that pattern and must survive.
    const std::string stale1 = path_ + ".tmpAbC123", stale2 = path_ + ".tmpzzzzzz";
    const std::string held = path_ + ".tmpHELD01";
    const std::string other = folder_ + "/other.INI.tmpAbC123", longer = path_ + ".tmpAbC1234";
    for (const std::string& p : {stale1, stale2, held, other, longer})
        std::ofstream(p) << "[A]\nX=";
    // An flock lock belongs to the open file description, so this one conflicts with a lock the
    // save tries through its own open, even within one process.
    const int fd = ::open(held.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    {
        TIniFile ini(path_);
        ini.WriteInteger("A", "X", 6);
    }
    ::close(fd);
    EXPECT_FALSE(fs::exists(stale1));
    EXPECT_FALSE(fs::exists(stale2));
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(fs::exists(longer));
    EXPECT_EQ(Get(), "[A]\nX=6\n");
}

// A saving process killed while it holds its temporary (as a save does from
// making it to the rename): the kill frees the lock, and the next save
// removes what was left.
TEST_F(IniFileTest, ATemporaryOfAKilledSavingProcessIsRemovedByTheNextSave)
{
    Put("[A]\nX=5\n");
    // The pipe lets the parent wait until the child has made, locked and partly written its
    // temporary; without it the first save could run too early.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child copies the steps of a save by hand so that it can stop between them. It leaves
        // only through _exit, which keeps it from running the parent's test cleanup and deleting
        // the folder.
        std::string name = path_ + ".tmpXXXXXX";
        const int fd = ::mkstemp(name.data());
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::write(fd, "[A]\nX=", 6) != 6)
            ::_exit(1);
        const char done = 1;
        if (::write(ready[1], &done, 1) != 1)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char done = 0;
    // Blocks until the child reports. The parent has closed its own write end, so if the child
    // fails early the read returns 0 and the test stops instead of hanging.
    ASSERT_EQ(::read(ready[0], &done, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(EntriesInFolder(), 2u);
    {
        // While the saver lives, its temporary is not touched.
        TIniFile ini(path_);
        ini.WriteInteger("A", "X", 6);
        EXPECT_EQ(EntriesInFolder(), 2u);
    }
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    // Waiting for the child to end makes sure its descriptor is closed and the lock gone before
    // the next save looks at the temporary.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    {
        TIniFile ini(path_);
        ini.WriteInteger("A", "X", 7);
    }
    EXPECT_EQ(EntriesInFolder(), 1u);
    EXPECT_EQ(Get(), "[A]\nX=7\n");
}

// A save that fails after its temporary exists (here: the target is a folder
// that the rename cannot replace) removes that temporary.
TEST_F(IniFileTest, AFailedSaveRemovesItsOwnTemporary)
{
    const std::string target = folder_ + "/dir.INI";
    fs::create_directories(target + "/inside");
    TIniFile ini(target);
    EXPECT_THROW(ini.WriteInteger("A", "X", 1), EIniFileException);
    // The one entry is the target folder itself; what lies inside it is not counted.
    EXPECT_EQ(EntriesInFolder(), 1u);
}

// A file of 1.2 million lines (a normal configuration plus a section of
// unknown keys) reads every key and saves without losing a line.
TEST_F(IniFileTest, AMillionLineFileReadsAndSavesWhole)
{
    constexpr int Junk = 1200000;
    {
        std::ofstream out(path_, std::ios::binary);
        out << "[First]\nA=1\n[Junk]\n";
        for (int i = 0; i < Junk; ++i)
            out << 'k' << i << '=' << i % 10 << '\n';  // about 12 MB, under the cap
        out << "[Last]\nZ=9\n";
    }
    TIniFile ini(path_);
    EXPECT_EQ(ini.ReadInteger("First", "A", 0), 1);
    EXPECT_EQ(ini.ReadInteger("Last", "Z", 0), 9);
    // A junk key's value is the last digit of its number, so k1199999 must read 9 and k600007 must
    // read 7. A lookup that lands on a neighbouring line shows at once.
    EXPECT_EQ(ini.ReadInteger("Junk", "k1199999", 0), 9);
    EXPECT_EQ(ini.ReadInteger("junk", "K600007", 0), 7);
    ini.BeginUpdate();
    // Without the batch, each of these 300 writes would save the whole file of about 12 MB again.
    // The last one wins, leaving 299.
    for (int i = 0; i < 300; ++i)
        ini.WriteInteger("Last", "Z", i);
    ini.WriteInteger("First", "B", 2);   // a new key mid-file
    ini.WriteInteger("New", "N", 3);     // a new section at the end
    ini.EndUpdate();
    // A new object has nothing in memory, so these answers come from the saved file.
    TIniFile again(path_);
    EXPECT_EQ(again.ReadInteger("Last", "Z", 0), 299);
    EXPECT_EQ(again.ReadInteger("First", "B", 0), 2);
    EXPECT_EQ(again.ReadInteger("New", "N", 0), 3);
    EXPECT_EQ(again.ReadInteger("Junk", "k1199998", 0), 8);
    EXPECT_EQ(again.ReadSection("Junk").size(), static_cast<std::size_t>(Junk));
}
