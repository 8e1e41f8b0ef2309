#include "instruments/Freq.h"

#include "forms/LayoutBuilder.h"

TPeakFreq* PeakFreq = nullptr;

TPeakFreq::TPeakFreq(TComponent* owner) : TForm(owner)
{
    using namespace layout_builder;
    SetName("PeakFreq");
    SetCaption("Frequency meter");
    SetClientWidth(754);
    SetClientHeight(152);
    ProgressBar1 = Place<TProgressBar>(this, this, "ProgressBar1", 8, 124, 300, 12);
    ProgressBar1->SetMax(65536);
    Hold = Check(this, this, "Hold", "Hold", false, 320, 122, 60);
}

void TPeakFreq::ProcessBlock(Fft* engine, std::int32_t level)
{
    if (Hold->Checked())
        return;
    ProgressBar1->SetPosition(level);
    LastEngine = engine;
    if (OnProcessBlock)
        OnProcessBlock(engine, level);
}

void TPeakFreq::FillResolutionList()
{
    ResolutionRefreshes += 1;
}

void TPeakFreq::SetColours(TColor colour, std::int32_t levelMaximum, TColor background)
{
    SetFontColor(colour);
    ProgressBar1->SetMax(levelMaximum);
    SetColor(background);
}
