#include "impedance/RLCmeter1.h"

TImpedance1* Impedance1 = nullptr;

TImpedance1::TImpedance1(TComponent* owner) : TForm(owner)
{
    SetName("Impedance1");
    TrackBar1 = new TTrackBar(this);
    TrackBar1->SetOrientation(trVertical);
    TrackBar1->SetMax(100);
    SetCaption("ZRLC meter");
    SetClientWidth(640);
    SetClientHeight(420);
}

void TImpedance1::PrepareBlock(Fft* /*engineA*/, Fft* /*engineB*/)
{
    if (!Measuring)
        return;
    // The block is being taken apart: no evaluation starts meanwhile.
    Measuring = 0;
    if (OnBlock)
        OnBlock("PrepareBlock");
    Measuring = 1;
}

void TImpedance1::ProcessBlock()
{
    if (OnBlock)
        OnBlock("ProcessBlock");
    Measuring = 1;
}
