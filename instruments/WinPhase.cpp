#include "instruments/WinPhase.h"

TPhaseData* PhaseData = nullptr;
TWPhase* WPhase = nullptr;

TWPhase::TWPhase(TComponent* owner) : TForm(owner)
{
    SetName("WPhase");
    SetCaption("Phase");
    SetFormStyle(fsStayOnTop);
    SetClientWidth(555);
    SetClientHeight(312);
}
