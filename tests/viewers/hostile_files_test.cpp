// The curve viewer's text data refuses hostile and damaged files with a
// message naming them; a text export over a read-only file or on a full disk
// keeps the old file and says so.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "support/HostileFiles.h"
#include "support/ScriptedDialogs.h"
#include "vcl/Chart.h"
#include "vcl/FileRules.h"
#include "vcl/Forms.h"
#include "viewers/ViewerFiles.h"

namespace {

std::string LastBox()
{
    const auto records = ScriptedDialogs().Records();
    for (auto r = records.rbegin(); r != records.rend(); ++r)
        if (r->kind == DialogKind::MessageBox)
            return r->text;
    return std::string();
}

struct ViewerHostileFiles : ::testing::Test {
    QTemporaryDir dir;
    TForm form{nullptr};
    TChart* chart = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        chart = new TChart(&form);
        chart->SetParent(&form);
        chart->SetBounds(0, 0, 200, 100);
        ScriptedDialogs().Clear();
    }
    std::string Folder() const { return dir.path().toStdString(); }

    hostile::FileKind CurveText()
    {
        return {"curve",
                ".txt",
                file_rules::CurveTextCap,
                "1 2\n3 4\n",
                "1 2\n3",
                "1 2\n3 four\n",
                // The viewer shows "Could not read file <name>: <reason>."
                [](const std::string& path) {
                    std::vector<double> x, y;
                    const String reason = ReadCurveText(path, 1000, x, y);
                    return reason.empty() ? std::string() : path + ": " + reason;
                },
                [this](const std::string& path) {
                    ScriptedDialogs().Clear();
                    return WriteTextWithPicture(std::string(20000, '1'), path, chart, nullptr, "Viewer")
                               ? std::string()
                               : LastBox();
                }};
    }
};

TEST_F(ViewerHostileFiles, CurveTextRefusesHostileFilesWithAMessage)
{
    hostile::ExpectRefusesHostileFiles(CurveText(), Folder());
}

TEST_F(ViewerHostileFiles, ATextExportKeepsTheOldFileWhenItCannotWrite)
{
    hostile::ExpectSaveKeepsOldFile(CurveText(), Folder());
}

TEST_F(ViewerHostileFiles, CurveTextSaysWhatItRefused)
{
    struct Case {
        std::string text;
        std::string reason;
    };
    const Case cases[] = {
        {"", "it holds no pair of numbers"},
        {" \n\n", "it holds no pair of numbers"},
        {"7\n", "it holds no pair of numbers"},
        {"1 2\n3 4\n5", "its last number has no pair: the file may be cut short"},
        {std::string("1 2\n\0\x01\x02", 7), "it is not a text file"},
        {"1 2\n3 4\nx y\n", "line 3 holds text that is no number: x"},
        {"1 inf\n", "line 1 holds text that is no number: inf"},
    };
    const std::string path = Folder() + "/c.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        hostile::WriteAll(path, c.text);
        std::vector<double> x{9}, y{9};
        EXPECT_EQ(ReadCurveText(path, 1000, x, y), c.reason);
        EXPECT_TRUE(x.empty());
    }
    std::vector<double> x, y;
    EXPECT_EQ(ReadCurveText(Folder(), 1000, x, y), "it is a folder, not a file");
}

// The marker look-up reads a few lines of a regular file only: a pipe named
// like a chart file neither blocks it nor is taken for one.
TEST_F(ViewerHostileFiles, TheMarkerLookUpSkipsWhatIsNoFile)
{
    const std::string fifo = Folder() + "/pipe.tee";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ViewerMarkerKind(fifo), 0);
    const std::string zero = Folder() + "/zero.tee";
    std::filesystem::create_symlink("/dev/zero", zero);
    EXPECT_EQ(ViewerMarkerKind(zero), 0);
    const std::string real = Folder() + "/real.tee";
    hostile::WriteAll(real, "KorvelleChart 1\n  RightAxis.Title.Caption = 'GenViewer1.$1964'\n");
    EXPECT_EQ(ViewerMarkerKind(real), 3);
}

}  // namespace
