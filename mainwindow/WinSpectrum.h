#pragma once
// The detached spectrum window: holds the spectrum while it is shown in its
// own window (floating mode). Its controls forward to the main window's
// controls of the same role; it also holds the spectrum autoscale and the
// band statistics of the transfer-function views.
#include <cstdint>

#include "forms/WSpectrumLayout.h"

class Fft;
class TForm1;

class TWSpectrum : public TWSpectrumLayout {
public:
    explicit TWSpectrum(TComponent* owner);
    // Runs the window's resize handler: the main window lays the view out
    // again after a change of channel mode.
    void Relayout() { FormResize(this); }

    // Set by the callers of the autoscale, cleared when it ends.
    bool AutoscaleBusy = false;
    // Fits the spectrum's vertical scale to the lowest and highest levels
    // of the shown spectrum.
    void AutoscaleSpectrum();

    // Band statistics of a transfer function over bins start .. N/2 - 1 of
    // engine A's size: the smallest and largest sign * (A - B), in dB
    // (LevelDb) or linear (averaged magnitude times the window gain); 999 and
    // -999 when the range is empty.
    static double TransferMinimum(const Fft* a, const Fft* b, std::int32_t start, bool decibel, int sign);
    static double TransferMaximum(const Fft* a, const Fft* b, std::int32_t start, bool decibel, int sign);
    // The mean of sign * (band sum of A - band sum of B) in dB, band width
    // binsPerColumn, over bins start .. N/2 - 1; 0 when the range is empty.
    static double TransferMean(const Fft* a, const Fft* b, std::int32_t start, int sign, std::int32_t binsPerColumn);

    // Handlers, public so that the main window and tests reach them.
    void FormCreate(TObject* Sender) override;
    void FormResize(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void Panel7Resize(TObject* Sender) override;
    void Panel2Paint(TObject* Sender) override;
    void PaintBox1Paint(TObject* Sender) override;
    void PaintBox2Paint(TObject* Sender) override;
    void Panel2MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Panel2MouseMove(TObject* Sender, TShiftState Shift, int X, int Y) override;
    void Panel5MouseMove(TObject* Sender, TShiftState Shift, int X, int Y) override;
    void TrackBar15Change(TObject* Sender) override;
    void CheckBox1Click(TObject* Sender) override;
    void CheckBox2Click(TObject* Sender) override;
    void CheckBox3Click(TObject* Sender) override;
    void ComboBox1Change(TObject* Sender) override;
    void InputChange(TObject* Sender) override;
    void UpDown1Click(TObject* Sender, TUDBtnType Button) override;
    void UpDown2Click(TObject* Sender, TUDBtnType Button) override;
    void SpeedButton1Click(TObject* Sender) override;
    void SpeedButton2Click(TObject* Sender) override;
    void SpeedButton3Click(TObject* Sender) override;
    void Button1Click(TObject* Sender) override;
    void StayOnTop1Click(TObject* Sender) override;
    void Close1Click(TObject* Sender) override;
    void On1Click(TObject* Sender) override;
    void akeSpectrunscreenshot1Click(TObject* Sender) override;
    void AutoscaleSpectrum1Click(TObject* Sender) override;
    void Help1Click(TObject* Sender) override;

private:
    TForm1* Main() const;
    void AutoscaleDecibel(TForm1* m, const Fft* e, bool transfer, int sign, std::int32_t startBin);
    void AutoscaleLinear(TForm1* m, const Fft* e, bool transfer, int sign, std::int32_t startBin);
};

extern TWSpectrum* WSpectrum;
