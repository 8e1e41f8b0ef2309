// Operations of the main window that the constructor calls in its order and
// that later work fills in: the device capability test, the readout and
// scale set-up, and the value panels. Each body does the least the constructor relies on now.
#include "mainwindow/Scope.h"

#include "mainwindow/WinPresentation.h"

std::int32_t TForm1::TestSoundDevices(std::int32_t /*deviceIndex*/, TMemo* /*report*/, TComboBox* /*rates*/,
                                      bool /*isInput*/, TLabel* /*detected*/, TPresentation* splash,
                                      TLabel* /*oversampling*/, bool skipScan)
{
    // The test runs behind the splash window; without the rate scan its
    // progress bar stays hidden.
    if (splash) {
        // One splash serves both tests; showing it again would only raise it.
        if (!splash->Visible())
            splash->ShowSplash();
        if (skipScan)
            splash->HideProgressBar();
    }
    return 0;
}

