// The spectrum engine's message boxes, kept apart so that the engine's
// arithmetic does not pull in the dialog service.
#include "engine/Fft.h"

#include "win/Dialogs.h"

void ShowAveragesMemoryError()
{
    MessageBoxW(nullptr, "Internal error #mem_av", ApplicationTitle(), MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
}

void ShowFirMemoryError()
{
    MessageBoxW(nullptr, "Problems allocating memory. Try to close other programs (close and start KL again).",
                ApplicationTitle(), MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
}
