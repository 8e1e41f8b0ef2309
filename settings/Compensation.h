#pragma once
// The compensation editor "Spectrum Compensation (2.1)": both input
// channels' enable box, standard weighting and custom curve (.cmp file or
// points typed in), with a preview of the curve at the FFT bin frequencies.
// "Apply changes" copies both channels into the main window's records and
// the spectrum engines.
#include <vector>

#include "forms/CompensationLayout.h"
#include "vcl/SysTypes.h"

struct TCompensation;
class Fft;

class TSComp : public TSCompLayout {
public:
    explicit TSComp(TComponent* owner);
    ~TSComp() override;

    // The most points a curve holds: the record counts one more (a title row).
    static constexpr int MaxPoints = 9999;

    // --- state ---------------------------------------------------------------
    std::vector<extended> FreqLeft, LevelLeft, FreqRight, LevelRight;  // from index 1
    std::vector<extended> PreviewLeft, PreviewRight;  // curve in dB at FFT bin i (1 .. HalfPoints)
    int HalfPoints = 0;
    double HalfSampleRate = 0;
    extended SplineStartValue = 0, SplineEndValue = 0;
    int CurveTypeLeft = 0, CurveTypeRight = 0;  // 0 cubic spline, 1 linear
    bool EditPanelOpen = false;
    bool Saved = true;
    bool Loading = false;

    // --- operations ------------------------------------------------------------
    void CopyFromMainWindow();
    // The shown channel: 1 left, 2 right.
    int ShownChannel() const { return RadioGroup2->ItemIndex() == 1 ? 2 : 1; }
    TValueListEditor* Editor(int channel) const { return channel == 2 ? ValueListEditor2 : ValueListEditor1; }
    // Parses the channel's editor rows into its arrays; false when a cubic
    // curve cannot be built (fewer than two points, frequencies not rising).
    bool ParseEditorPoints(int channel);
    // Parses and computes the channel's preview; false when it kept the old one.
    bool UpdatePreview(int channel);
    void RedrawPreview();
    // The frequency of FFT bin i of the channel's engine.
    extended BinFrequency(int channel, int i) const;
    void LoadChannelFile(int channel, const String& path);
    void SetCompensationHint();

    // --- handlers ----------------------------------------------------------------
    void CheckBox4Click(TObject* Sender) override;
    void CheckBox1Click(TObject* Sender) override;
    void PesoLClick(TObject* Sender) override;
    void PesoRClick(TObject* Sender) override;
    void Button1Click(TObject* Sender) override;
    void Button2Click(TObject* Sender) override;
    void Button10Click(TObject* Sender) override;
    void Button11Click(TObject* Sender) override;
    void Button8Click(TObject* Sender) override;
    void SpeedButton1Click(TObject* Sender) override;
    void RadioGroup2Click(TObject* Sender) override;
    void SplineChange(TObject* Sender) override;
    void Button6Click(TObject* Sender) override;
    void Button7Click(TObject* Sender) override;
    void PointKeyPress(TObject* Sender, char& Key) override;
    void CheckBox2Click(TObject* Sender) override;
    void CheckBox3Click(TObject* Sender) override;
    void Button9Click(TObject* Sender) override;
    void Button4Click(TObject* Sender) override;
    void Button3Click(TObject* Sender) override;
    void Button5Click(TObject* Sender) override;
    void Button12Click(TObject* Sender) override;
    void ValueListEditor1Click(TObject* Sender) override;

private:
    struct Channel {
        std::vector<extended>* freq;
        std::vector<extended>* level;
        std::vector<extended>* preview;
        int* curveType;
        TValueListEditor* editor;
        TEdit* file;
        TCheckBox* enable;
        TRadioGroup* weighting;
        TButton* select;
        TFastLineSeries* series;
        TCompensation* record;
        Fft* engine;
    };
    Channel Side(int channel);
    // The editor's rows into the channel's arrays; the number of points.
    int ParseRows(int channel);
    void EnableClick(int channel);
    void SelectFile(int channel);
    void ClearChannel(int channel);
    void ApplyChannel(int channel);
    // The answer to a question before closing; true to close.
    bool Confirm(const String& question);
};

// The open editor, null while it is closed.
extern TSComp* SComp;
