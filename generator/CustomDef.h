#pragma once
// The custom waveform tool: the first 20 harmonics of the custom function
// shaped with track bars on the tool's own copy of the rows, the waveform
// drawn live, and Apply writing the rows back into the harmonic table and
// the generator window's Custom Function tab.
#include "forms/CustomDefLayout.h"
#include "generator/Custom.h"
#include "vcl/SysTypes.h"

#include <array>
#include <memory>

class TGenFun;
class WaveSynthVisual;

class TCustomDef : public TCustomDefLayout {
public:
    // The owner is the generator window whose tab the tool applies to.
    explicit TCustomDef(TComponent* owner);
    ~TCustomDef() override;

    // The row's name from its values (row 1 .. 20); empty when disabled.
    String ComposeRowName(int row) const;
    // Writes the enabled rows into the table, in row order and without
    // gaps, followed by the table's harmonics from 21 on, and rebuilds the
    // tab's list.
    void ApplyRows();
    void DrawPreview();

    // The tool's copy of harmonics 1 .. 20 (index row - 1).
    std::array<TWave, Rows> HarmonicRows{};
    bool Updating = false;
    bool EchoToEdit = true;
    bool PaintSuppressed = false;
    double DegToRad = 0;

    // The handlers, reached by tests as a user's action would reach them.
    void Enable1Click(TObject* Sender) override;
    void AmplitudeBar1Change(TObject* Sender) override;
    void FrequencyBar1Change(TObject* Sender) override;
    void PhaseBar1Change(TObject* Sender) override;
    void AmplitudeEdit1Change(TObject* Sender) override;
    void FrequencyEdit1Change(TObject* Sender) override;
    void PhaseEdit1Change(TObject* Sender) override;
    void RowEditKeyPress(TObject* Sender, char& Key) override;
    void ComboBox1Change(TObject* Sender) override;
    void AmpliClick(TObject* Sender) override;
    void DegRadClick(TObject* Sender) override;
    void TIMEDChange(TObject* Sender) override;
    void ZoomChange(TObject* Sender) override;
    void WavePaintPaint(TObject* Sender) override;
    void Button1Click(TObject* Sender) override;
    void Button2Click(TObject* Sender) override;
    void Button3Click(TObject* Sender) override;
    void PageControl1Change(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;

private:
    bool Percent() const { return Ampli->ItemIndex() == 1; }
    bool Radians() const { return DegRad->ItemIndex() == 1; }
    double StepsToScale(double steps) const;
    double ScaleToSteps(double value) const;
    int FrequencyMax() const { return FrequencyBar[0]->Max(); }
    void LoadRow(int index, const TWave& entry);
    void EnableRowControls(int index, bool on);
    void RowChanged(int index);
    void SetAmplitudeLabels();
    void SetAmplitudeTicks();

    TGenFun* gen_ = nullptr;
    double fullScale_ = 65535;
    std::unique_ptr<WaveSynthVisual> visual_;
    std::array<TWave, Rows> previewRows_{};
};

// The tool while it is open; null otherwise.
extern TCustomDef* CustomDef;
