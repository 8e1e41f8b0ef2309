/*
 * Forwards the request to the main window, and does nothing without one.
 */
#include "instruments/ScreenShot.h"

#include "mainwindow/Scope.h"

void SaveScreenShot(const String& kind, TControl* panel)
{
    if (Form1)
        Form1->SaveScreenShot(kind, panel);
}
