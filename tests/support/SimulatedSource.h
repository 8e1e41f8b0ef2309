#pragma once
// Switches the capture to the simulated source as a person types it into
// the settings window's page: the level in percent of full scale, the
// frequency in Hz and the deviation, each confirmed with Enter.
#include "settings/Settings.h"

inline void UseSimulatedSine(const char* level, const char* hz, const char* deviation)
{
    auto type = [](TEdit* edit, const char* text, void (TSetting::*enter)(TObject*, char&)) {
        edit->SetText(text);
        char key = 13;
        (Setting->*enter)(edit, key);
    };
    type(Setting->Edit47, level, &TSetting::Edit47KeyPress);
    type(Setting->Edit50, hz, &TSetting::Edit50KeyPress);
    type(Setting->DevMCL, deviation, &TSetting::DevMCLKeyPress);
    Setting->MonteCarlo->SetChecked(true);
}
