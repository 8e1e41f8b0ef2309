#include "mainwindow/MediaPlayer.h"

TMPLwin* MPLwin = nullptr;

TMPLwin::TMPLwin(TComponent* owner) : TMPLwinLayout(owner) { FMask = ComboBox1->Text(); }

void TMPLwin::ComboBox1Change(TObject* /*Sender*/) { FMask = ComboBox1->Text(); }

void TMPLwin::CheckBox1Click(TObject* /*Sender*/) { SetFormStyle(CheckBox1->Checked() ? fsStayOnTop : fsNormal); }
