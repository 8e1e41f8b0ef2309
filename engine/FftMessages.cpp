// The spectrum engine's one message box, kept apart so that the engine's
// arithmetic does not pull in the dialog service.
#include "engine/Fft.h"

#include "win/Dialogs.h"

void ShowAveragesMemoryError()
{
    MessageBoxW(nullptr, "Internal error #mem_av", ApplicationTitle(), MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
}
