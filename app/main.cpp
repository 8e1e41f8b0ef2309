// Program entry: the application object, its windows in their order, the
// event loop, the exception box for what escapes it, and the end.
#include "mainwindow/About.h"
#include "mainwindow/Continue.h"
#include "mainwindow/Info.h"
#include "mainwindow/MediaPlayer.h"
#include "mainwindow/Scope.h"
#include "vcl/Forms.h"
#include "vcl/ProcessSetup.h"
#include "vcl/SysUtils.h"

int main(int argc, char** argv)
{
    Application->Initialize(argc, argv);
    try {
        Application->SetTitle("Korvelle");
        Application->CreateForm(Form1);
        Application->CreateForm(AboutBox);
        Application->CreateForm(InfoForm);
        Application->CreateForm(ContinueForm);
        Application->CreateForm(MPLwin);
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e);
    }
    // The windows (the media player's back-end with them), then the
    // application object go first; then the process ends before the
    // libraries' finalizers, see EndProcess.
    Application->Finalize();
    process_setup::EndProcess(0);
}
