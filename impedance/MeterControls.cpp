/*
 * Steps that change a copy of the meter window's control state and touch no window themselves; the
 * caller copies the controls in, runs a step and carries the result back. The steps do not call
 * one another, except that EasyClick runs MeasureClick when it forces the automatic choice.
 */
#include "impedance/MeterControls.h"

#include "vcl/SysUtils.h"

int MeasureClick(MeterControls& m)
{
    if (m.Measure == 0)
        m.TypeEnabled = false;
    else if (!m.CaptureManual && !m.AutoCaptureOn)
        m.TypeEnabled = true;
    return m.Measure;
}

void EasyClick(MeterControls& m, bool checked)
{
    m.Easy = checked;
    if (checked) {
        m.Type = qtyV;
        m.PanelFontSize = 12;
        m.PanelTextAtBottom = true;
        if (m.Measure != 0) {
            m.Measure = 0;
            MeasureClick(m);
        }
        m.MeasureEnabled = false;
        // Remembered before it is overwritten, so that clearing "Circuit" can put the user's own
        // setting back.
        m.RememberedAutoBias = m.SettingsAutoBias;
        m.SettingsAutoBias = true;
    } else {
        m.PanelTextAtBottom = false;
        m.PanelFontSize = 24;
        m.MeasureEnabled = true;
        m.ImagesVisible = false;
        m.SettingsAutoBias = m.RememberedAutoBias;
        m.MainText = "--.--";
    }
}

void TrackBar1Change(MeterControls& m, int position)
{
    // The slider has 0 at its top: position 30 gives level 70 and the label "70.0%".
    const int level = 100 - position;
    m.Label11 = FloatToStrF(static_cast<extended>(level), ffFixed, 18, 1) + "%";
    m.OutputLevel = level;
}

void Button3Click(MeterControls& m)
{
    if (m.Button3Caption == "Auto") {
        m.Button3Caption = "Stop";
        m.AutoLevelOn = true;
    } else {
        m.Button3Caption = "Auto";
        m.AutoLevelOn = false;
    }
}

void PopupMenu1Popup(MeterControls& m)
{
    m.QDVisible = m.Type == qtyC;
}

void Q1Click(MeterControls& m)
{
    m.QChecked = true;
    m.DChecked = false;
    // The label reads "Inductance" while a quantity other than the capacitance is chosen, and is
    // then left alone; the ticks change all the same.
    if (m.IndLabel != "Inductance")
        m.IndLabel = "Q-factor";
}

void D1Click(MeterControls& m)
{
    m.DChecked = true;
    m.QChecked = false;
    if (m.IndLabel != "Inductance")
        m.IndLabel = "D-factor";
}

void Fourier1Click(MeterControls& m)
{
    m.FourierChecked = true;
    m.LmsChecked = false;
    m.Caption = "ZRLC meter FOURIER method";
    m.MeasurementMethod = 0;
}

void LMS1Click(MeterControls& m)
{
    m.FourierChecked = false;
    m.LmsChecked = true;
    m.Caption = "ZRLC meter LMS method";
    m.MeasurementMethod = 1;
}

void StatisticalA1Click(MeterControls& m)
{
    m.Terms.Statistical = !m.Terms.Statistical;
}

void Instrumental1Click(MeterControls& m)
{
    m.Terms.Instrumental = !m.Terms.Instrumental;
}

void Referenceresistor1Click(MeterControls& m)
{
    m.Terms.Reference = !m.Terms.Reference;
}

void CAClick(MeterControls& m, int index)
{
    m.CA = index;
}
