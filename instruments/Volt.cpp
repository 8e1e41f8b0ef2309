#include "instruments/Volt.h"

#include "forms/LayoutBuilder.h"

TVoltMeter* VoltMeter = nullptr;

TVoltMeter::TVoltMeter(TComponent* owner) : TForm(owner)
{
    using namespace layout_builder;
    SetName("VoltMeter");
    SetCaption("Volt meter");
    SetFormStyle(fsStayOnTop);
    SetClientWidth(423);
    SetClientHeight(105);
    SourceLabel = Label(this, this, "SourceLabel", "Ch A", 8, 8, 200);
    Hold = Check(this, this, "Hold", "Hold", false, 8, 80, 60);
}

void TVoltMeter::ShowLeft(extended trms, extended mean)
{
    if (Hold->Checked())
        return;
    LeftReading = {trms, mean};
    if (OnReading)
        OnReading("ShowLeft", {trms, mean});
}

void TVoltMeter::ShowRight(extended trms, extended mean)
{
    if (Hold->Checked())
        return;
    RightReading = {trms, mean};
    if (OnReading)
        OnReading("ShowRight", {trms, mean});
}

void TVoltMeter::ShowBoth(extended trmsB, extended trmsA, extended meanB, extended meanA)
{
    if (Hold->Checked())
        return;
    RightReading = {trmsB, meanB};
    LeftReading = {trmsA, meanA};
    if (OnReading)
        OnReading("ShowBoth", {trmsB, trmsA, meanB, meanA});
}

void TVoltMeter::SetChannelLayout(std::int32_t channelMode, bool voltsCalibrated)
{
    ChannelMode = channelMode;
    VoltsCalibrated = voltsCalibrated;
}

void TVoltMeter::SetSourceAndColours(const String& source, TColor first, TColor second, TColor background,
                                     bool voltsCalibrated)
{
    SourceLabel->SetCaption(source);
    FirstColour = first;
    SecondColour = second;
    BackgroundColour = background;
    VoltsCalibrated = voltsCalibrated;
    SetColor(background);
}
