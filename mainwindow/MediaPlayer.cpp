#include "mainwindow/MediaPlayer.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include <QFontMetrics>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "mainwindow/Scope.h"
#include "settings/Settings.h"
#include "win/FileSystems.h"

TMPLwin* MPLwin = nullptr;

namespace {

constexpr const char* kParentEntry = "[..]";
const String kDisplayCaption = "Test BETA media player -- Internal use";

String Lower(String s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// How far a line of `fit` reaches, its trailing spaces left out (a line
// broken at a space keeps the space, which takes no room when drawn).
int Reach(const QFontMetrics& fit, const QString& line)
{
    qsizetype end = line.size();
    while (end > 0 && line[end - 1] == u' ')
        --end;
    return fit.horizontalAdvance(line.left(end));
}

// `text` in lines no wider than `width`: broken after a space where one
// is; a word too long for any line (a path) goes on where the line stands
// and is broken after its last '/' that fits, else after the last character
// that fits. Only line breaks are added, so the text without them is the
// text.
String Wrapped(const String& text, const QFontMetrics& fit, int width)
{
    const QString all = QString::fromStdString(text);
    QStringList words;  // each with the spaces after it
    for (qsizetype i = 0; i < all.size();) {
        qsizetype j = i;
        while (j < all.size() && all[j] != u' ')
            ++j;
        while (j < all.size() && all[j] == u' ')
            ++j;
        words.append(all.mid(i, j - i));
        i = j;
    }
    QStringList lines;
    QString line;
    for (QString word : words) {
        if (Reach(fit, line + word) <= width) {
            line += word;
            continue;
        }
        if (Reach(fit, word) <= width) {
            lines.append(line);
            line = word;
            continue;
        }
        while (Reach(fit, line + word) > width) {
            qsizetype fits = 0;
            while (fits < word.size() && Reach(fit, line + word.left(fits + 1)) <= width)
                ++fits;
            const qsizetype slash = word.left(fits).lastIndexOf(u'/');
            qsizetype cut = slash > 0 ? slash + 1 : fits;
            // Never between the halves of a character outside the basic plane.
            if (cut > 0 && cut < word.size() && word[cut].isLowSurrogate())
                --cut;
            if (cut == 0 && !line.isEmpty()) {
                lines.append(line);
                line.clear();
                continue;
            }
            cut = std::max<qsizetype>(cut, 1);
            lines.append(line + word.left(cut));
            line.clear();
            word.remove(0, cut);
        }
        line += word;
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines.join(u'\n').toStdString();
}

}  // namespace

bool MatchesFileMask(const String& name, const String& mask)
{
    if (mask == "*.*" || mask == "*")
        return true;
    if (mask.size() < 2 || mask[0] != '*')
        return name == mask;
    const String tail = Lower(mask.substr(1));
    const String lower = Lower(name);
    return lower.size() >= tail.size() && lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
}

TMPLwin::TMPLwin(TComponent* owner) : TMPLwinLayout(owner)
{
    FMask = ComboBox1->Text();
    // The mask can be chosen, so the other kinds of file can be found.
    ComboBox1->SetEnabled(true);
    Player = new TMediaPlayer(this);
    Player->OnError = [this](TObject*) { ShowPlayerText(); };
    RecordButton->SetEnabled(false);
    PlayButton->OnClick = [this](TObject*) {
        Player->SetOutputDevice(ChosenOutputDevice());
        Player->Play();
    };
    PauseButton->OnClick = [this](TObject*) { Player->Pause(); };
    StopButton->OnClick = [this](TObject*) { Player->Stop(); };
    StepButton->OnClick = [this](TObject*) { Player->Step(); };
    BackButton->OnClick = [this](TObject*) { Player->Back(); };
    EjectButton->OnClick = [this](TObject*) {
        Player->Close();
        ShowPlayerText();
    };
    DirectoryListBox1->OnDblClick = [this](TObject* s) { DirectoryListBox1DblClick(s); };
    DriveComboBox1->OnChange = [this](TObject* s) { DriveComboBox1Change(s); };

    DriveComboBox1->Items()->Clear();
    for (const std::string& root : MountedFileSystems())
        DriveComboBox1->Items()->Add(root);
    std::error_code error;
    const String start = std::filesystem::current_path(error).string();
    ShowFolder(error ? String("/") : start);
}

UINT TMPLwin::ChosenOutputDevice()
{
    const std::int32_t chosen = Form1 ? Form1->OutputDevice : 0;
    return chosen > 0 ? UINT(chosen - 1) : WAVE_MAPPER;
}

void TMPLwin::ShowFolder(const String& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path path = fs::weakly_canonical(fs::path(folder), error);
    if (error || !fs::is_directory(path, error))
        return;
    FFolder = path.string();
    std::vector<String> folders, files;
    for (fs::directory_iterator it(path, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        const String name = it->path().filename().string();
        std::error_code kindError;
        if (it->is_directory(kindError))
            folders.push_back(name);
        else if (it->is_regular_file(kindError) && MatchesFileMask(name, FMask))
            files.push_back(name);
    }
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    TStrings* dirs = DirectoryListBox1->Items();
    dirs->Clear();
    if (path.has_parent_path() && path != path.root_path())
        dirs->Add(kParentEntry);
    for (const String& f : folders)
        dirs->Add(f);
    TStrings* list = FileListBox1->Items();
    list->Clear();
    for (const String& f : files)
        list->Add(f);
}

void TMPLwin::ComboBox1Change(TObject* /*Sender*/)
{
    FMask = ComboBox1->Text();
    ShowFolder(FFolder);
}

void TMPLwin::DirectoryListBox1DblClick(TObject* /*Sender*/)
{
    const int i = DirectoryListBox1->ItemIndex();
    if (i < 0)
        return;
    const String entry = DirectoryListBox1->Items()->Strings(i);
    const std::filesystem::path here(FFolder);
    ShowFolder(entry == kParentEntry ? here.parent_path().string() : (here / entry).string());
}

void TMPLwin::DriveComboBox1Change(TObject* /*Sender*/)
{
    if (DriveComboBox1->ItemIndex() >= 0)
        ShowFolder(DriveComboBox1->Items()->Strings(DriveComboBox1->ItemIndex()));
}

void TMPLwin::FileListBox1DblClick(TObject* /*Sender*/)
{
    const int i = FileListBox1->ItemIndex();
    if (i < 0)
        return;
    Player->Close();
    Player->SetFileName((std::filesystem::path(FFolder) / FileListBox1->Items()->Strings(i)).string());
    Player->Open();
    ShowPlayerText();
}

void TMPLwin::FileListBox1Change(TObject* /*Sender*/) {}

void TMPLwin::ShowPlayerText()
{
    const String& error = Player->ErrorText();
    if (error.empty()) {
        Panel1->SetHint(String());
        Panel1->SetCaption(kDisplayCaption);
        return;
    }
    // A reason that names a path is wider than the display: it is wrapped
    // to the display's width (as the display draws it: inside its frame, 2
    // pixels in either side) so every word of it shows, and the tooltip
    // holds it on one line.
    const QWidget* display = Panel1->Widget();
    const int width = display->contentsRect().width() - 4;
    Panel1->SetHint(error);
    Panel1->SetCaption(Wrapped(error, QFontMetrics(display->font()), width));
}

void TMPLwin::CheckBox1Click(TObject* /*Sender*/) { SetFormStyle(CheckBox1->Checked() ? fsStayOnTop : fsNormal); }

void TMPLwin::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/)
{
    Player->Stop();
    if (Setting)
        Setting->Multimedia->SetChecked(false);
}
