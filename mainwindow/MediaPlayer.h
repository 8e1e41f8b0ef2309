#pragma once
// The small media player window; shown and hidden by the settings window's
// "Multimedia player" box. It plays sound files on the output device chosen
// in the settings (the generator's): the folder, drive and file lists choose
// the file, a double click on it opens it, and the buttons play it. A file
// that is no sound file (a video) is refused, the reason in the display.
#include "forms/MediaPlayerLayout.h"
#include "vcl/MediaPlayer.h"

class TMPLwin : public TMPLwinLayout {
public:
    explicit TMPLwin(TComponent* owner);
    // The mask the file list shows ("*.mp3" at start).
    const String& FileMask() const { return FMask; }
    // The folder the lists show.
    const String& Folder() const { return FFolder; }
    // Shows a folder: its subfolders ("[..]" first) and its files that match
    // the mask, by name.
    void ShowFolder(const String& folder);
    TMediaPlayer* Player = nullptr;  // owned by the window
    // The wave-output device chosen in the settings, as Play takes it.
    static UINT ChosenOutputDevice();

    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void ComboBox1Change(TObject* Sender) override;
    void FileListBox1DblClick(TObject* Sender) override;
    void FileListBox1Change(TObject* Sender) override;
    void CheckBox1Click(TObject* Sender) override;
    void DirectoryListBox1DblClick(TObject* Sender);
    void DriveComboBox1Change(TObject* Sender);

private:
    // The display shows the player's error text (wrapped to its width, and
    // whole on one line in its tooltip), or its own caption.
    void ShowPlayerText();
    String FMask;
    String FFolder;
};

extern TMPLwin* MPLwin;

// True when the file name matches a mask of the form "*.ext" or "*.*"
// (the extension compared without case).
bool MatchesFileMask(const String& name, const String& mask);
