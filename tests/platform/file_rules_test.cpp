// The file rule every reader and writer goes through, and the platform's own
// files under it: chart files, bitmaps and chart pictures.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <sys/file.h>

#include "ChartTestSupport.h"
#include "support/HostileFiles.h"
#include "vcl/Chart.h"
#include "vcl/FileRules.h"
#include "vcl/Graphics.h"

namespace {

// Adds builders that describe a file format for the shared hostile-file checks: its name,
// extension, size cap, a good sample, a cut-off one, one with damaged numbers, and functions to
// read and save it. Those functions return an empty text on success and the exception's message on
// failure, so one set of checks can serve each format.
struct FileRules : ChartOnForm {
    std::string Folder() const { return dir.path().toStdString(); }

    // A chart file this version writes, with one series of two points.
    std::string ChartText()
    {
        RegisterStandardSeries();
        auto* s = new TFastLineSeries(chart);
        s->SetParentChart(chart);
        s->AddXY(1, 2);
        s->AddXY(3, 4);
        const std::string path = Path("sample.tee");
        SaveChartToFile(chart, path, true);
        return hostile::ReadAll(path);
    }

    hostile::FileKind ChartKind()
    {
        const std::string good = ChartText();
        std::string numbers = good;
        // Spoils the second point, added as (3, 4) in ChartText, so that its y value reads "x4"
        // and is no number. The text has to occur in the saved file: if the format's spacing
        // changes, find returns npos and replace throws std::out_of_range.
        numbers.replace(numbers.find("  3 4"), 5, "  3 x4");
        return {"chart",
                ".tee",
                file_rules::ChartCap,
                good,
                good.substr(0, good.size() / 2),
                numbers,
                [](const std::string& path) {
                    try {
                        // Loads into a new chart, so a load that fails halfway cannot disturb the
                        // fixture's chart, which the save function writes.
                        TChart probe(nullptr);
                        LoadChartFromFile(&probe, path);
                        return std::string();
                    } catch (const std::exception& e) {
                        return std::string(e.what());
                    }
                },
                [this](const std::string& path) {
                    // Saves the fixture's own chart through the captured this, so the returned
                    // kind must not outlive the test.
                    try {
                        SaveChartToFile(chart, path, true);
                        return std::string();
                    } catch (const std::exception& e) {
                        return std::string(e.what());
                    }
                }};
    }

    hostile::FileKind BitmapKind()
    {
        TBitmap picture;
        picture.SetPixelFormat(pf24bit);
        // 40 pixels of 3 bytes make rows of 120 bytes, already a multiple of four, so the sample
        // is 54 + 30 * 120 = 3654 bytes. The cut-off sample of 40 bytes therefore ends inside the
        // header.
        picture.SetSize(40, 30);
        const std::string sample = Path("sample.bmp");
        picture.SaveToFile(sample);
        const std::string good = hostile::ReadAll(sample);
        std::string numbers = good;
        // The header's pixel offset and sizes as nonsense.
        for (std::size_t i = 10; i < 30 && i < numbers.size(); ++i)
            numbers[i] = '\xff';
        auto read = [](const std::string& path) {
            try {
                TBitmap b;
                b.LoadFromFile(path);
                return std::string();
            } catch (const std::exception& e) {
                return std::string(e.what());
            }
        };
        auto save = [](const std::string& path) {
            try {
                TBitmap b;
                b.SetPixelFormat(pf24bit);
                // A 200 by 200 picture takes 54 + 200 * 600 = 120054 bytes, far more than the
                // sample, so a save that replaced the sample would be plain to see.
                b.SetSize(200, 200);
                b.SaveToFile(path);
                return std::string();
            } catch (const std::exception& e) {
                return std::string(e.what());
            }
        };
        return {"bitmap", ".bmp", file_rules::BitmapCap, good, good.substr(0, 40), numbers, read, save};
    }
};

TEST_F(FileRules, ReadingTakesRegularFilesUpToTheCapAndSaysWhyNot)
{
    const std::string file = Path("file.txt");
    hostile::WriteAll(file, "12345");
    const std::string fifo = Path("fifo");
    // A plain open of a pipe for reading blocks until a writer comes, and none does here. The
    // reader has to find out the file's type without waiting, or this test would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = Path("zero");
    // The device never reports an end and is reached through a link, so the rule has to judge what
    // the link points to and not the link.
    std::filesystem::create_symlink("/dev/zero", zero);
    struct Case {
        std::string path;
        std::int64_t cap;
        bool read;
        std::string reason;
    };
    // The cap is inclusive: the five bytes of file.txt are read with a cap of 5 and refused with a
    // cap of 4.
    const Case cases[] = {
        {file, 5, true, ""},
        {file, 4, false, "it is larger than 4 bytes"},
        {Folder(), 1 << 20, false, "it is a folder, not a file"},
        {fifo, 1 << 20, false, "it is a pipe, not a file"},
        {zero, 1 << 20, false, "it is a device, not a file"},
        {Path("missing"), 1 << 20, false, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Starts with old text to show that a refused read empties the string instead of leaving
        // the caller with former content.
        std::string content = "stale";
        String reason;
        EXPECT_EQ(file_rules::ReadWholeFile(c.path, c.cap, content, reason), c.read);
        EXPECT_EQ(reason, c.reason);
        // UnreadableReason has to agree with the full read in each case, with an empty reason when
        // the file can be read.
        EXPECT_EQ(file_rules::UnreadableReason(c.path, c.cap), c.reason);
        EXPECT_EQ(content, c.read ? "12345" : "");
    }
    EXPECT_EQ(file_rules::SizeText(16 * file_rules::MiB), "16 MiB");
    EXPECT_EQ(file_rules::SizeText(64 * file_rules::KiB), "64 KiB");
}

TEST_F(FileRules, AWriteReplacesTheFileWholeKeepsItsModeAndFollowsALink)
{
    const std::string target = Path("target.txt");
    hostile::WriteAll(target, "old");
    // 0640 is neither the usual 0644 of a new file nor the 0600 of a mkstemp one, so finding it
    // afterwards shows that the mode was carried over to the new content.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const std::string link = Path("link.txt");
    std::filesystem::create_symlink(target, link);
    String reason;
    // The write goes through the link. Renaming a new file over the link's own name would leave
    // target.txt old and turn the link into a plain file.
    ASSERT_TRUE(file_rules::WriteFileAtomically(link, "new content", reason)) << reason;
    EXPECT_EQ(hostile::ReadAll(target), "new content");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0640));
    // Only the link and its target remain, so the save left no temporary file beside them.
    EXPECT_EQ(hostile::FolderEntries(Folder()), (std::vector<std::string>{"link.txt", "target.txt"}));

    // A folder in the way is refused and stays.
    EXPECT_FALSE(file_rules::WriteFileAtomically(Folder(), "x", reason));
    EXPECT_EQ(reason, "it is a folder, not a file");
}

TEST_F(FileRules, AStartOrSaveRemovesOnlyTheTemporariesNoSaveHolds)
{
    const std::string target = Path("kept.ini");
    hostile::WriteAll(target, "old");
    const std::string stale = target + ".tmpAbC123";
    hostile::WriteAll(stale, "killed save");
    const std::string live = target + ".tmpLive01";
    hostile::WriteAll(live, "running save");
    const int held = ::open(live.c_str(), O_RDONLY);
    // An flock lock belongs to the open file and not to the process, so the cleanup's own attempt
    // to lock this file fails even though it runs in the same process. The descriptor has to stay
    // open until the checks are done, as closing it drops the lock.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // The same ending as the stale file but another file's name in front, so the cleanup must
    // match the whole target name.
    const std::string other = Path("other.ini.tmpAbC123");
    hostile::WriteAll(other, "another file's");
    file_rules::RemoveStaleTemporaries(target);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(live));
    EXPECT_TRUE(std::filesystem::exists(other));
    ::close(held);
    EXPECT_EQ(hostile::ReadAll(target), "old");
}

TEST_F(FileRules, ChartFilesAndBitmapsRefuseHostileFiles)
{
    for (const hostile::FileKind& kind : {ChartKind(), BitmapKind()})
        hostile::ExpectRefusesHostileFiles(kind, Folder());
}

// A screen shot of width x height as the program saves one (24 bits a
// pixel, rows padded to four bytes), its pixels left as holes: black, and
// no disk taken. fileSize past the pixels pads the file with zeros.
void WriteSparseScreenShot(const std::string& path, std::string header, int width, int height,
                           std::int64_t fileSize)
{
    // Writes a 32-bit value with its lowest byte first, the order BMP headers use. The header was
    // passed by value, so each call patches its own copy.
    auto put = [&header](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    // Rounds a row up to a multiple of four: 7 pixels take 21 bytes and become 24, while 7680
    // pixels take 23040 and stay so.
    const std::uint32_t rowBytes = (std::uint32_t(width) * 3 + 3) / 4 * 4;
    put(2, std::uint32_t(fileSize));
    put(18, std::uint32_t(width));
    put(22, std::uint32_t(height));
    put(34, rowBytes * std::uint32_t(height));
    hostile::WriteAll(path, header);
    // WriteAll has written only the 54 header bytes. Growing the file with truncate adds the rest
    // as zeros without writing them.
    ASSERT_EQ(::truncate(path.c_str(), fileSize), 0);
}

TEST_F(FileRules, BitmapsUpToTheCapLoadAndLargerOnesAreRefusedUnread)
{
    // The file of a screen shot, as the program saves it.
    TBitmap shot;
    shot.SetSize(7, 3);
    const std::string sample = Path("shot.bmp");
    shot.SaveToFile(sample);
    const std::string bytes = hostile::ReadAll(sample);
    // 54 bytes of header, then three rows of 7 pixels of 3 bytes padded to 24.
    ASSERT_EQ(bytes.size(), 54u + 3 * 24);
    const std::string header = bytes.substr(0, 54);

    // The largest screen shot: a panel filling an 8K screen. It loads, so
    // the image library's own limit on a picture's memory lets it through.
    const int width = 7680, height = 4320;
    // Widened to 64 bits before multiplying. The result is 54 + 23040 * 4320 = 99532854 bytes,
    // below the cap of 128 MiB, or 134217728.
    const std::int64_t largest = 54 + std::int64_t(width) * 3 * height;
    ASSERT_LT(largest, file_rules::BitmapCap);
    const struct {
        const char* what;
        int width, height;
        std::int64_t size;
        bool loads;
    } cases[] = {
        {"the largest screen shot", width, height, largest, true},
        {"a small picture padded to the cap", 7, 3, file_rules::BitmapCap, true},
        {"a byte over the cap", 7, 3, file_rules::BitmapCap + 1, false},
        {"200 MB", width, height, 200'000'000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Path("big.bmp");
        WriteSparseScreenShot(path, header, c.width, c.height, c.size);
        TBitmap loaded;
        // The count runs on across reads, so only its growth from here tells what this load read.
        const long long before = hostile::BytesReadSoFar();
        try {
            loaded.LoadFromFile(path);
            EXPECT_TRUE(c.loads) << "taken";
            EXPECT_EQ(loaded.Width(), c.width);
            EXPECT_EQ(loaded.Height(), c.height);
        } catch (const EFOpenError& e) {
            // A refusal counts only as an EFOpenError whose message gives the size rule. Another
            // exception, such as one from decoding the picture, fails the test in the handler
            // below.
            EXPECT_FALSE(c.loads) << e.what();
            EXPECT_NE(std::string(e.what()).find("big.bmp\": it is larger than 128 MiB"), std::string::npos)
                << e.what();
            // Refused by its size, before a byte of it was read.
            EXPECT_LT(hostile::BytesReadSoFar() - before, 64 * 1024);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "refused for another reason: " << e.what();
        }
        std::filesystem::remove(path);
    }
}

TEST_F(FileRules, ChartFileBitmapAndPictureSavesKeepTheOldFile)
{
    // Starts from the bitmap kind and swaps only the name, the extension and the save function, so
    // the samples and the read function remain those of a bitmap.
    hostile::FileKind picture = BitmapKind();
    picture.name = "picture";
    picture.ext = ".wmf";
    picture.save = [this](const std::string& path) {
        try {
            chart->SaveToMetafile(path);
            return std::string();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
    };
    for (const hostile::FileKind& kind : {ChartKind(), BitmapKind(), picture})
        hostile::ExpectSaveKeepsOldFile(kind, Folder());
}

}  // namespace
