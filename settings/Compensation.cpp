// The compensation editor and the settings window's command that opens it.
#include "settings/Compensation.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/Editcheck.h"
#include "engine/Fft.h"
#include "engine/Global_var.h"
#include "engine/Interpolation.h"
#include "mainwindow/Scope.h"
#include "settings/CompensationFile.h"
#include "settings/DisplayColors.h"
#include "settings/HelpRequest.h"
#include "settings/Settings.h"
#include "vcl/SysUtils.h"
#include "win/Dialogs.h"
#include "win/Paths.h"

// Lets the user edit a level-over-frequency curve for two input channels and hands the result to
// the main window's records and spectrum engines. The editor grids hold the working text: before a
// preview, a save or an apply, their rows are parsed again into point arrays that count from index
// 1. Those arrays yield a level for each FFT bin, which is both drawn and passed on as gains. Two
// pieces of state steer closing: Button4 being enabled means changes wait to be applied, and Saved
// tells whether edited points have reached a file.
TSComp* SComp = nullptr;

namespace {

// Entries of the editor's point arrays (index 0 unused, a few spare).
constexpr int PointArraySize = MaxCompensationPoints + 5;

void Warn(const String& text)
{
    // The box has no owner window, so the system-modal flag is what keeps it on top of the open
    // dialog.
    MessageBoxW(nullptr, text, "Korvelle", MB_ICONWARNING | MB_SYSTEMMODAL);
}

bool Number(const String& text, extended& value)
{
    // The test is made after narrowing to double, so a number too large for a double counts as
    // unreadable too. Callers use value only when the result is true.
    return TryStrToFloat(text, value) && std::isfinite(static_cast<double>(value));
}

}  // namespace

TSComp::TSComp(TComponent* owner) : TSCompLayout(owner)
{
    Loading = false;
    SplineStartValue = SplineEndValue = 0;
    Saved = true;
    SetHeight(ShortHeight);
    EditPanelOpen = false;

    const int points = Form1 ? Form1->FftSize : 0;
    const int rate = Form1 ? Form1->SamplingRate : 0;
    // Integer halves, so an odd rate rounds down: 11025 gives 5512. Without a main window both
    // halves are 0, the previews stay flat and the max below still gives the axis a range of 20 to
    // 40.
    HalfPoints = std::max(points / 2, 0);
    HalfSampleRate = rate / 2;
    Chart1->BottomAxis()->SetMinMax(20, std::max(HalfSampleRate, 40.0));

    // The previews and point arrays must have their sizes before CopyFromMainWindow, which writes
    // into them by index and draws the first preview.
    PreviewLeft.assign(static_cast<std::size_t>(HalfPoints) + 10, 0.0L);
    PreviewRight.assign(static_cast<std::size_t>(HalfPoints) + 10, 0.0L);
    for (std::vector<extended>* a : {&FreqLeft, &LevelLeft, &FreqRight, &LevelRight})
        a->assign(PointArraySize, 0.0L);
    CopyFromMainWindow();
}

TSComp::~TSComp()
{
    BeforeDestruction();
}

// Gathers one channel's arrays, controls, record and engine so that the other methods are written
// once for both sides. A number other than 2 means left. Mind the boxes: CheckBox4 belongs to the
// left channel and CheckBox1 to the right. The pointers refer to this form's own members and to
// the main window, so the bundle is fetched anew in each method and not kept. Record and engine
// are null without a main window, and callers test them.
TSComp::Channel TSComp::Side(int channel)
{
    if (channel == 2)
        return {&FreqRight,
                &LevelRight,
                &PreviewRight,
                &CurveTypeRight,
                ValueListEditor2,
                Edit2,
                CheckBox1,
                PesoR,
                Button2,
                Series2,
                Form1 ? &Form1->CompensationB : nullptr,
                Form1 ? Form1->EngineB : nullptr};
    return {&FreqLeft,
            &LevelLeft,
            &PreviewLeft,
            &CurveTypeLeft,
            ValueListEditor1,
            Edit1,
            CheckBox4,
            PesoL,
            Button1,
            Series1,
            Form1 ? &Form1->CompensationA : nullptr,
            Form1 ? Form1->EngineA : nullptr};
}

void TSComp::CopyFromMainWindow()
{
    for (int channel = 1; channel <= 2; ++channel) {
        Channel c = Side(channel);
        *c.curveType = c.record ? c.record->CurveType : 0;
        // Only 0 and 1 are known curve types, so any other stored value becomes the cubic spline.
        if (*c.curveType != 1)
            *c.curveType = 0;
        c.editor->Clear();
        if (channel == 1)
            Spline->SetItemIndex(*c.curveType);
        if (!c.record)
            continue;
        TCompensation& r = *c.record;
        c.file->SetText(r.FileName);
        // EnableClick returns at once while Loading is set, so ticking the box here cannot
        // rearrange a half-filled dialog. Both handlers are run by hand once the two channels are
        // loaded.
        Loading = true;
        c.enable->SetChecked(r.Enabled);
        Loading = false;
        c.weighting->SetItemIndex(std::clamp(r.Weighting, 0, 3));
        // r is a reference, so this limits the count in the main window's record itself and not
        // just in a copy.
        if (r.PointCount > MaxCompensationPoints)
            r.PointCount = MaxCompensationPoints;
        if (!r.Frequencies || !r.Levels || r.PointCount < 1)
            continue;
        // Points are copied while their frequencies rise.
        std::vector<String> keys, values;
        // PointCount includes the title row, so four points are stored as 5 and the loop can reach
        // one entry past them. If that entry is 0, it does not rise above the last frequency and
        // the copy ends there.
        const int last = std::min(r.PointCount, MaxCompensationPoints - 1);
        for (int i = 1; i <= last; ++i) {
            if (i > 1 && !(r.Frequencies[i] > (*c.freq)[static_cast<std::size_t>(i - 1)]))
                break;
            (*c.freq)[static_cast<std::size_t>(i)] = r.Frequencies[i];
            (*c.level)[static_cast<std::size_t>(i)] = r.Levels[i];
            keys.push_back(FloatToStr(r.Frequencies[i]));
            values.push_back(FloatToStr(r.Levels[i]));
        }
        c.editor->Assign(std::move(keys), std::move(values));
    }
    // With both boxes ticked, the right handler leaves the view alone and the left one then
    // selects its channel.
    CheckBox1Click(CheckBox1);
    CheckBox4Click(CheckBox4);
    // This has to follow the two handlers, because EnableClick ends by enabling Button4 although
    // nothing has been changed yet.
    Button4->SetEnabled(false);
    EditPanelOpen = false;
    RadioGroup2Click(RadioGroup2);
    Button3->SetEnabled(true);
}

// --- enable boxes and weighting ---------------------------------------------------

void TSComp::EnableClick(int channel)
{
    if (Loading)
        return;
    Channel c = Side(channel);
    const bool on = c.enable->Checked();
    const bool otherOn = (channel == 1 ? CheckBox1 : CheckBox4)->Checked();
    if (on) {
        for (TControl* control : std::initializer_list<TControl*>{c.select, Button8, c.file, SpeedButton1, c.weighting})
            control->SetEnabled(true);
        // The left channel is shown first when both are on.
        if (channel == 1 || !CheckBox4->Checked()) {
            RadioGroup2->SetItemIndex(channel - 1);
            RadioGroup2Click(RadioGroup2);
        }
    } else {
        for (TControl* control : std::initializer_list<TControl*>{c.select, c.file, c.weighting})
            control->SetEnabled(false);
        // The save button and the edit panel's button serve both channels, so they are switched
        // off only when the other channel is off as well.
        if (!otherOn) {
            Button8->SetEnabled(false);
            SpeedButton1->SetEnabled(false);
            SetHeight(ShortHeight);
            PanelEdit->SetVisible(false);
        }
    }
    SetCompensationHint();
    Button4->SetEnabled(true);
}

void TSComp::CheckBox4Click(TObject*)
{
    EnableClick(1);
}

void TSComp::CheckBox1Click(TObject*)
{
    EnableClick(2);
}

void TSComp::SetCompensationHint()
{
    // One enabled channel is enough for the hint to say ENABLED.
    const String hint = CheckBox4->Checked() || CheckBox1->Checked() ? "Spectrum / mic compensation (ENABLED)"
                                                                      : "Spectrum / mic compensation (DISABLED)";
    if (Form1)
        Form1->SpeedButton1->SetHint(hint);
    if (Setting)
        Setting->SpeedButton1->SetHint(hint);
}

void TSComp::PesoLClick(TObject*)
{
    // The weighting goes into the record at once, ahead of the other settings. ApplyChannel later
    // passes it to the engine.
    if (Form1)
        Form1->CompensationA.Weighting = PesoL->ItemIndex();
    Button4->SetEnabled(true);
}

void TSComp::PesoRClick(TObject*)
{
    if (Form1)
        Form1->CompensationB.Weighting = PesoR->ItemIndex();
    Button4->SetEnabled(true);
}

// --- the shown channel and its preview ------------------------------------------------

void TSComp::RadioGroup2Click(TObject*)
{
    const bool left = ShownChannel() == 1;
    Series1->SetActive(left);
    Series2->SetActive(!left);
    ValueListEditor1->SetVisible(left);
    ValueListEditor2->SetVisible(!left);
    // The curve type is kept per channel but shown in one shared control, so it is refreshed on
    // each switch. RedrawPreview then parses the newly shown grid.
    Spline->SetItemIndex(left ? CurveTypeLeft : CurveTypeRight);
    RedrawPreview();
}

void TSComp::SplineChange(TObject*)
{
    const int type = Spline->ItemIndex() == 1 ? 1 : 0;
    (ShownChannel() == 1 ? CurveTypeLeft : CurveTypeRight) = type;
    Button4->SetEnabled(true);
    RedrawPreview();
}

// Bin i lies at rate * i / FFT size. At 48000 with 4096 points, bin 1024 is 12000 Hz. Without a
// usable engine the same spacing comes from the halves taken in the constructor: 24000 * 1024 /
// 2048 is again 12000. With no bins at all the result is 0, which avoids a division by zero.
extended TSComp::BinFrequency(int channel, int i) const
{
    const Fft* engine = Form1 ? (channel == 2 ? Form1->EngineB : Form1->EngineA) : nullptr;
    if (engine && engine->SampleRate > 0 && engine->InverseFftSize > 0)
        return extended(engine->SampleRate) * i * engine->InverseFftSize;
    return HalfPoints > 0 ? extended(HalfSampleRate) * i / HalfPoints : 0;
}

int TSComp::ParseRows(int channel)
{
    Channel c = Side(channel);
    // RowCount includes the title row, so five rows mean four points at indexes 1 to 4. The limit
    // keeps the writes inside the arrays.
    const int n = std::min(c.editor->RowCount() - 1, PointArraySize - 1);
    for (int i = 1; i <= n; ++i) {
        extended level = 0, frequency = 0;
        (*c.level)[static_cast<std::size_t>(i)] = Number(c.editor->Value(i), level) ? level : 0.0L;
        (*c.freq)[static_cast<std::size_t>(i)] = Number(c.editor->Key(i), frequency) ? frequency : 1000.0L;
    }
    return n;
}

bool TSComp::ParseEditorPoints(int channel)
{
    Channel c = Side(channel);
    const int n = ParseRows(channel);
    // A linear curve needs no preparation, so it is accepted without a look at the order or number
    // of its points.
    if (*c.curveType == 1)
        return true;
    // The spline is built just to learn whether it can be. The pointer frees it on return, and
    // UpdatePreview builds its own.
    std::unique_ptr<extended[]> moments(SplineSetup(n, c.freq->data(), c.level->data(), SplineEndMoment,
                                                    SplineStartValue, SplineEndMoment, SplineEndValue));
    return moments != nullptr;
}

bool TSComp::UpdatePreview(int channel)
{
    Channel c = Side(channel);
    const int n = ParseRows(channel);
    const extended* x = c.freq->data();
    const extended* y = c.level->data();
    const bool linear = *c.curveType == 1;
    // The spline lives only while the preview is computed.
    std::unique_ptr<extended[]> moments;
    // The early return comes before the first write to the preview, so a spline that cannot be
    // built leaves the earlier values whole.
    if (!linear) {
        moments.reset(SplineSetup(n, x, y, SplineEndMoment, SplineStartValue, SplineEndMoment, SplineEndValue));
        if (!moments)
            return false;
    }
    extended* preview = c.preview->data();
    const int last = std::min(HalfPoints, static_cast<int>(c.preview->size()) - 1);
    // The bins rise, so the segment that holds each one is found by walking
    // on from the last one (the first knot above the frequency, as the
    // interpolation routines choose it); each value is then the routine's
    // own on that one segment.
    int knot = 2;
    // With knots 10, 100, 1000 and 10000, a bin at 500 moves knot from 2 to 3 and uses the segment
    // 100 to 1000. A bin exactly on 100 belongs to the segment above it. Since knot does not go
    // back, the walk relies on BinFrequency rising with i.
    for (int i = 1; i <= last; ++i) {
        const extended f = BinFrequency(channel, i);
        extended slope = 0;
        // There is no segment to pick with fewer than two points, so the routine gets the whole
        // array and the true count.
        if (n < 2) {
            extended value = 0;
            LinearValue(n, x, y, f, value, slope);
            preview[i] = value;
            continue;
        }
        // The walk ends with knot at n at the latest, so bins above the last point use the last
        // segment. Bins below the first point use the first one, because knot starts at 2.
        while (knot <= n - 1 && !(f < x[knot]))
            ++knot;
        // The routines count from index 1, so shifting the pointers by lo - 1 makes point lo their
        // entry 1 and point lo + 1 their entry 2. The moments must be shifted by the same amount.
        const int lo = knot - 1;
        if (linear) {
            extended value = 0;
            LinearValue(2, x + (lo - 1), y + (lo - 1), f, value, slope);
            preview[i] = value;
        } else {
            extended second = 0;
            preview[i] = SplineValue(2, x + (lo - 1), f, y + (lo - 1), moments.get() + (lo - 1), slope, second);
        }
    }
    return true;
}

void TSComp::RedrawPreview()
{
    const int channel = ShownChannel();
    // The result is not needed: when the spline cannot be built, the last good preview is drawn
    // again.
    UpdatePreview(channel);
    Channel c = Side(channel);
    c.series->SetActive(true);
    c.series->Clear();
    std::vector<double> x(static_cast<std::size_t>(HalfPoints)), y(static_cast<std::size_t>(HalfPoints));
    // Bin i goes to element i - 1, because the chart arrays count from 0 while the preview starts
    // at bin 1.
    for (int i = 1; i <= HalfPoints; ++i) {
        x[static_cast<std::size_t>(i - 1)] = static_cast<double>(BinFrequency(channel, i));
        y[static_cast<std::size_t>(i - 1)] = static_cast<double>((*c.preview)[static_cast<std::size_t>(i)]);
    }
    c.series->AddArray(x, y);
    c.series->SetSeriesColor(DisplayColors[channel == 2 ? dcRight : dcLeft]);
}

void TSComp::CheckBox2Click(TObject*)
{
    if (CheckBox2->Checked()) {
        Chart1->LeftAxis()->SetAutomatic(true);
        Chart1->BottomAxis()->SetAutomatic(true);
    } else {
        Chart1->LeftAxis()->SetMinMax(-20, 20);
        Chart1->BottomAxis()->SetMinMax(20, 20000);
    }
}

void TSComp::CheckBox3Click(TObject*)
{
    // A ticked box means a linear frequency axis, an unticked one a logarithmic axis.
    Chart1->BottomAxis()->SetLogarithmic(!CheckBox3->Checked());
}

// Edit5 holds the value for the upper end of the spline and Edit6 the one for its start. Both
// channels share them, and a field that cannot be read leaves its old value in force. Linear
// curves ignore them.
void TSComp::Button9Click(TObject*)
{
    extended v = 0;
    if (Number(Edit5->Text(), v))
        SplineEndValue = v;
    if (Number(Edit6->Text(), v))
        SplineStartValue = v;
    RedrawPreview();
}

void TSComp::SpeedButton1Click(TObject*)
{
    EditPanelOpen = !EditPanelOpen;
    SpeedButton1->SetDown(EditPanelOpen);
    PanelEdit->SetVisible(EditPanelOpen);
    SetHeight(EditPanelOpen ? TallHeight : ShortHeight);
}

// --- files ---------------------------------------------------------------------------

void TSComp::SelectFile(int channel)
{
    Channel c = Side(channel);
    String folder;
    // The dialog starts in the folder of the channel's present file, otherwise in the compensation
    // folder, or in the current one if that does not exist.
    if (!c.file->Text().empty()) {
        folder = ExtractFileDir(c.file->Text());
    } else {
        folder = ToFileSystemPath("\\Frequency Compensation");
        if (!DirectoryExists(folder))
            folder = CurrentDirectory();
    }
    OpenDialog1->SetInitialDir(folder);
    OpenDialog1->SetDefaultExt("cmp");
    if (!OpenDialog1->Execute(Handle()))
        return;
    LoadChannelFile(channel, OpenDialog1->FileName());
    // LoadChannelFile leaves Button4 disabled, so it is enabled after the call to mark the new
    // curve as not yet applied.
    Button4->SetEnabled(true);
    Saved = true;
}

void TSComp::Button1Click(TObject*)
{
    SelectFile(1);
}

void TSComp::Button2Click(TObject*)
{
    SelectFile(2);
}

void TSComp::LoadChannelFile(int channel, const String& path)
{
    Channel c = Side(channel);
    std::fill(c.freq->begin(), c.freq->end(), 0.0L);
    std::fill(c.level->begin(), c.level->end(), 0.0L);
    SpeedButton1->SetEnabled(true);
    c.file->SetText(path);
    const CompensationCurve curve = ReadCompensationCurve(path);
    const int n = static_cast<int>(curve.Points.size());
    std::vector<String> keys, values;
    if (n == 0) {
        SetDefaultCompensationPoints(c.freq->data(), c.level->data());
        Warn("Problem reading compensation file. Default value loaded.\n" + path + ": " + curve.Error + ".");
    } else {
        // File points count from 0 and the arrays from 1, so point 0 lands at index 1.
        for (int i = 0; i < n; ++i) {
            const CompensationPoint& p = curve.Points[static_cast<std::size_t>(i)];
            (*c.freq)[static_cast<std::size_t>(i + 1)] = p.Frequency;
            (*c.level)[static_cast<std::size_t>(i + 1)] = p.Level;
            keys.push_back(FloatToStr(p.Frequency));
            values.push_back(FloatToStr(p.Level));
        }
        const String notes = CompensationNotesText(curve, path);
        if (!notes.empty())
            Warn(notes);
    }
    Button4->SetEnabled(false);
    // The grid must be filled before the redraw, which parses the rows back into the arrays just
    // written.
    c.editor->Assign(std::move(keys), std::move(values));
    RedrawPreview();
}

void TSComp::Button8Click(TObject*)
{
    SaveDialog1->SetDefaultExt("cmp");
    SaveDialog1->SetFileName("*.cmp");
    if (!SaveDialog1->Execute(Handle()))
        return;
    const int channel = ShownChannel();
    Channel c = Side(channel);
    const String path = SaveDialog1->FileName();
    SpeedButton1->SetEnabled(true);
    c.file->SetText(path);
    if (FileExists(path) &&
        MessageBoxW(nullptr, "File already exist. Overwrite?", "Korvelle",
                    MB_OKCANCEL | MB_ICONWARNING | MB_SYSTEMMODAL) != IDOK)
        return;
    ParseEditorPoints(channel);
    const int n = c.editor->RowCount() - 1;
    String error;
    if (!WriteCompensationFile(path, c.freq->data(), c.level->data(), n, error)) {
        Warn("Cannot write " + path + ": " + error + ".");
        return;
    }
    Saved = true;
    Button8->SetEnabled(false);
}

// --- points ----------------------------------------------------------------------------

void TSComp::PointKeyPress(TObject* Sender, char& Key)
{
    // Enter in either point field adds the point. Clearing the key keeps it from being handled
    // further as input.
    if (Key == 13 && (Sender == Edit3 || Sender == Edit4)) {
        Key = 0;
        Button6Click(Button6);
        return;
    }
    KeyFilterFloat(Key);
}

void TSComp::Button6Click(TObject*)
{
    extended frequency = 0, level = 0;
    if (!Number(Edit3->Text(), frequency) || frequency <= 0 || !Number(Edit4->Text(), level)) {
        Warn("Wrong floating point.");
        return;
    }
    TValueListEditor* editor = Editor(ShownChannel());
    const int rows = editor->RowCount();
    // before is the row to insert at, rows to append, or -1 once an existing point got the new
    // level. With 10, 100, 1000 and 10000 in the grid, 500 gives 3, 20000 gives 5, and 100 changes
    // row 2 and gives -1. This keeps rising rows in order, as the spline needs.
    int before = rows;  // append
    for (int row = 1; row < rows; ++row) {
        extended key = 0;
        if (!Number(editor->Key(row), key))
            continue;
        if (key == frequency) {
            editor->SetValue(row, Edit4->Text());
            before = -1;
            break;
        }
        if (key > frequency) {
            before = row;
            break;
        }
    }
    if (before > 0) {
        // rows counts the title, so rows - 1 is the number of points. Changing the level of an
        // existing point is still allowed in a full grid.
        if (rows - 1 >= MaxPoints) {
            Warn("A compensation curve holds at most " + IntToStr(MaxPoints) + " points.");
            return;
        }
        editor->InsertRow(before, Edit3->Text(), Edit4->Text());
        if (before == rows)
            editor->SetRow(before);
    }
    Saved = false;
    Button4->SetEnabled(true);
    RedrawPreview();
}

void TSComp::Button7Click(TObject*)
{
    TValueListEditor* editor = Editor(ShownChannel());
    extended frequency = 0;
    if (Number(Edit3->Text(), frequency)) {
        for (int row = 1; row < editor->RowCount(); ++row) {
            extended key = 0;
            // Keys are compared as numbers, so 1000 also finds a row written as 1000.0. The loop
            // stops after the deletion, since the rows below have moved up.
            if (Number(editor->Key(row), key) && key == frequency) {
                editor->DeleteRow(row);
                Button4->SetEnabled(true);
                Saved = false;
                break;
            }
        }
    }
    RedrawPreview();
}

void TSComp::ValueListEditor1Click(TObject* Sender)
{
    auto* editor = static_cast<TValueListEditor*>(Sender);
    const int row = editor->Row();
    // Row 0 is the title. A chosen point is copied to the two fields, where Button6 can change its
    // level and Button7 can delete it.
    if (row < 1)
        return;
    Edit3->SetText(editor->Key(row));
    Edit4->SetText(editor->Value(row));
}

void TSComp::ClearChannel(int channel)
{
    Channel c = Side(channel);
    std::fill(c.preview->begin(), c.preview->end(), 0.0L);
    std::fill(c.freq->begin(), c.freq->end(), 0.0L);
    std::fill(c.level->begin(), c.level->end(), 0.0L);
    *c.curveType = 0;
    c.editor->Clear();
    c.file->SetText("");
    // With another weighting selected the channel stays enabled, since clearing removes just the
    // custom curve.
    if (c.weighting->ItemIndex() == 0)
        c.enable->SetChecked(false);
    SetDefaultCompensationPoints(c.freq->data(), c.level->data());
    // These rows must agree with SetDefaultCompensationPoints, because the next parse replaces the
    // arrays with what the grid says.
    c.editor->Assign({"10", "100", "1000", "10000"}, {"0", "0", "0", "0"});
    RadioGroup2Click(RadioGroup2);
    Button4->SetEnabled(true);
}

void TSComp::Button10Click(TObject*)
{
    ClearChannel(1);
}

void TSComp::Button11Click(TObject*)
{
    ClearChannel(2);
}

// --- apply and close --------------------------------------------------------------------

void TSComp::ApplyChannel(int channel)
{
    Channel c = Side(channel);
    // Parses this channel's grid first, so the hidden channel is brought up to date as well as the
    // shown one.
    UpdatePreview(channel);
    if (!c.record)
        return;
    TCompensation& r = *c.record;
    const int rows = c.editor->RowCount();
    if (r.Frequencies && r.Levels) {
        const int last = std::min(rows, MaxCompensationPoints);
        for (int i = 1; i <= last; ++i) {
            r.Frequencies[i] = (*c.freq)[static_cast<std::size_t>(i)];
            r.Levels[i] = (*c.level)[static_cast<std::size_t>(i)];
        }
    }
    // The stored count includes the title row, as in LoadCompensationRecord: four points are
    // stored as 5.
    r.PointCount = rows;
    r.CurveType = *c.curveType;
    r.FileName = c.file->Text();
    r.Enabled = c.enable->Checked();
    r.Weighting = c.weighting->ItemIndex();
    if (Fft* engine = c.engine) {
        engine->Compensation = r;
        // The preview is computed up to HalfPoints, taken when the dialog was opened. An engine
        // with more bins than that keeps its present gains.
        if (engine->HalfSize <= HalfPoints)
            engine->SetCompensationGains(c.preview->data());
        engine->CompensationEnabled = r.Enabled;
        engine->SetWeighting(r.Weighting);
    }
}

void TSComp::Button4Click(TObject*)
{
    ApplyChannel(1);
    ApplyChannel(2);
    Button4->SetEnabled(false);
}

bool TSComp::Confirm(const String& question)
{
    return MessageBoxW(nullptr, question, "Korvelle", MB_OKCANCEL | MB_ICONWARNING | MB_SYSTEMMODAL) == IDOK;
}

void TSComp::Button3Click(TObject*)
{
    // Pending changes are applied before the question, so answering Cancel there keeps the dialog
    // open with the changes already in force.
    if (Button4->Enabled())
        Button4Click(Button4);
    if (!Saved && !Confirm("Compensation modified and NOT saved. Close anyway?"))
        return;
    SetModalResult(mrOk);
}

void TSComp::Button5Click(TObject*)
{
    // Closing this way does not take back what Button4 has already applied. The question differs
    // by whether changes are still waiting.
    if (!Saved) {
        const String question = Button4->Enabled() ? "Compensation modified NOT saved and NOT applied. Cancel anyway?"
                                                   : "Compensation modified and NOT saved. Cancel anyway?";
        if (!Confirm(question))
            return;
    }
    SetModalResult(mrCancel);
}

void TSComp::Button12Click(TObject*)
{
    ShowHelpFile(this, "Help\\Compensation.rtf");
}

// --- the settings window's command -------------------------------------------------------

void TSetting::SpeedButton1Click(TObject*)
{
    auto* dialog = new TSComp(this);
    SComp = dialog;
    // The call returns once a handler has set the modal result, so the dialog can be deleted right
    // after it. Both opening buttons are then released, whichever one was pressed.
    dialog->ShowModal();
    delete dialog;
    SComp = nullptr;
    if (Form1)
        Form1->SpeedButton1->SetDown(false);
    SpeedButton1->SetDown(false);
}
