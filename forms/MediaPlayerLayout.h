#pragma once
// Layout of the small media player: folder, drive and file lists on the
// left, the player's buttons and display panel on the right, a disabled file
// mask and "Save", and a "Stay on top" box. The player's buttons are plain
// buttons here; playing comes with the media back-end.
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TMPLwinLayout : public TForm {
public:
    explicit TMPLwinLayout(TComponent* owner);

    TComboBox* DriveComboBox1 = nullptr;
    TListBox* DirectoryListBox1 = nullptr;
    TListBox* FileListBox1 = nullptr;
    TComboBox* ComboBox1 = nullptr;
    TPanel* MPL = nullptr;  // the player's button strip
    TButton* PlayButton = nullptr;
    TButton* PauseButton = nullptr;
    TButton* StopButton = nullptr;
    TButton* StepButton = nullptr;
    TButton* BackButton = nullptr;
    TButton* RecordButton = nullptr;
    TButton* EjectButton = nullptr;
    TPanel* Panel1 = nullptr;  // the player's display
    TButton* Button1 = nullptr;
    TCheckBox* CheckBox1 = nullptr;

protected:
    virtual void FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) {}
    virtual void ComboBox1Change(TObject* /*Sender*/) {}
    virtual void FileListBox1DblClick(TObject* /*Sender*/) {}
    virtual void FileListBox1Change(TObject* /*Sender*/) {}
    virtual void CheckBox1Click(TObject* /*Sender*/) {}

private:
    void BindEvents();
};
