// Program entry: the application object, its main form, the event loop.
#include "vcl/Forms.h"

int main(int argc, char** argv)
{
    Application->Initialize(argc, argv);
    Application->SetTitle("Korvelle");
    TForm* mainForm = nullptr;
    Application->CreateForm(mainForm);
    mainForm->SetCaption("Korvelle");
    mainForm->SetClientWidth(999);
    mainForm->SetClientHeight(678);
    Application->Run();
    Application->Finalize();
    return 0;
}
