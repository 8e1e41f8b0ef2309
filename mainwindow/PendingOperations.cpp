// Operations of the main window that the constructor calls in its order and
// that later work fills in: the configuration's full read and application,
// the device capability test, the readout and scale set-up, and the value
// panels. Each body does the least the constructor relies on now.
#include "mainwindow/Scope.h"

#include "mainwindow/WinPresentation.h"

void TForm1::LoadConfiguration(const String& fileName)
{
    // The file read becomes the current one, so a later save writes there.
    SetConfigFileName(fileName);
}

void TForm1::ApplyLoadedSettings()
{
    // The windows are laid out once the configuration has been applied.
    StartingUp = false;
}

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

void TForm1::NarrowPanelA() {}
void TForm1::NarrowPanelB() {}
void TForm1::SetReadoutUnits() {}
void TForm1::ApplySpectrumDbScale() {}
void TForm1::CountDbDivisions() {}
void TForm1::CountPercentDivisions() {}
void TForm1::CountVoltDivisions() {}
void TForm1::ShowTimeWindow(std::int16_t /*timeDivision*/) {}
void TForm1::ValuesLClick(TObject* /*Sender*/) {}
void TForm1::ValuesRClick(TObject* /*Sender*/) {}
