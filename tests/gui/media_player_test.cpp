// The media player's lists under a real mouse on a real X server: a double
// click on a folder enters it, and one on a file opens the file.
#include "GuiFixture.h"

#include <QListWidget>
#include <QTest>

#include <fstream>

#include "mainwindow/MediaPlayer.h"

namespace {

// Double-clicks entry `row` of a list box as a person does: a click, then
// the second press, on the entry's text in the list's viewport.
void DoubleClickRow(TListBox* list, int row)
{
    auto* widget = static_cast<QListWidget*>(list->Widget());
    const QRect at = widget->visualItemRect(widget->item(row));
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
    QTest::mouseDClick(widget->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
}

}  // namespace

class MediaPlayerOnX11 : public GuiFixture {};

TEST_F(MediaPlayerOnX11, ADoubleClickEntersAFolderAndOpensAFile)
{
    const auto media = folder_ / "media";
    std::filesystem::create_directories(media / "sub");
    std::ofstream(media / "sub" / "tone.wav") << "RIFF";
    auto* window = NewForm<TMPLwin>(nullptr);
    window->Show();
    QWindow* handle = window->Widget()->window()->windowHandle();
    ASSERT_TRUE(ServeUntil([handle] { return handle && handle->isExposed(); }));
    window->ShowFolder(media.string());
    window->ComboBox1->SetItemIndex(2);  // "*.wav"
    window->ComboBox1Change(window->ComboBox1);
    Settle();
    ASSERT_EQ(window->DirectoryListBox1->Items()->Count(), 2);  // "[..]", "sub"
    DoubleClickRow(window->DirectoryListBox1, 1);
    Settle();
    EXPECT_EQ(window->Folder(), (media / "sub").string());
    ASSERT_EQ(window->FileListBox1->Items()->Count(), 1);
    DoubleClickRow(window->FileListBox1, 0);
    Settle();
    EXPECT_TRUE(window->Player->IsOpen());
    EXPECT_EQ(window->Player->FileName(), (media / "sub" / "tone.wav").string());
    delete window;
}
