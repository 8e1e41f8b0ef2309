// The main window's group "Log viewers": a saved chart file opened in the
// viewer that the user names ("Manual") or that the file's marker names
// ("Open graph"); and the group "Screenshot".
#include "mainwindow/Scope.h"
#include "mainwindow/SpectrumViewers.h"
#include "settings/Settings.h"
#include "viewers/DataShow.h"
#include "viewers/Gshow.h"
#include "viewers/SCview.h"
#include "viewers/TimeCapture.h"
#include "viewers/TimeSeriesRoute.h"
#include "viewers/ViewerFiles.h"
#include "win/Dialogs.h"

namespace {

constexpr const char* NotRecognised =
    "File content NOT recognized automatically.\nTry open manually selecting the proper button, then save again to "
    "upgrade file.\n\nClose this message, click on 'Manual' checkbox and choose a button.";

// A new spectrum viewer filled from the file (empty name: it asks), shown
// modally; on any failure none is left.
void OpenSpectrumViewer(TForm1* main, const String& fileName)
{
    try {
        NewSpectrumViewer(main);
        BodeD->ClearSeries();
        BodeD->ShowAllSeries();
        if (BodeD->LoadSpectrumTeeFile(fileName))
            ShowViewerModally(*BodeD);
        else
            delete BodeD;
    } catch (const std::exception&) {
        MessageBoxW(main->Handle(), "Problems allocating memory.", "Korvelle", MB_OK);
    }
}

// A new curve viewer with the log viewer's captions, filled from the file.
void OpenCurveViewer(TForm1* main, const String& fileName)
{
    delete Gview;
    Gview = NewForm<TGview>(main);
    Gview->BindPointer(&Gview);
    Gview->SetReadoutCaptions("Xaxis", "mS", "");
    Gview->SetChartTitles("Yval", "", "X", "(X)");
    Gview->SetCurveNameAndColor(TColor(0xFFFFFF), "Y");
    Gview->SetBottomAxisRange(0, 100);
    if (Gview->LoadTeeFile(fileName))
        ShowViewerModally(*Gview);
    else
        delete Gview;
}

}  // namespace

void TForm1::Button3Click(TObject* /*Sender*/)
{
    // A shown time-series viewer holds a capture and takes no file.
    if (BodeD1 && !BodeD1->Visible())
        OpenTimeSeriesFile(String());
}

void TForm1::Button4Click(TObject* /*Sender*/)
{
    OpenSpectrumViewer(this, String());
}

void TForm1::GviewerClick(TObject* /*Sender*/)
{
    OpenCurveViewer(this, String());
}

void TForm1::CheckBox1Click(TObject* /*Sender*/)
{
    const bool manual = CheckBox1->Checked();
    Button3->SetVisible(manual);
    Button4->SetVisible(manual);
    Gviewer->SetVisible(manual);
    ViewGraph->SetVisible(!manual);
}

void TForm1::ViewGraphClick(TObject* /*Sender*/)
{
    String name;
    if (AskChartFileToOpen(OpenDialog1, Handle(), name))
        OpenGraphFile(name);
}

void TForm1::OpenGraphFile(const String& fileName)
{
    switch (ViewerMarkerKind(fileName)) {
    case 1:
    case 2: OpenSpectrumViewer(this, fileName); break;
    case 3: OpenCurveViewer(this, fileName); break;
    case 4:
        if (BodeD1 && !BodeD1->Visible())
            OpenTimeSeriesFile(fileName);
        break;
    default: MessageBoxW(nullptr, NotRecognised, "Korvelle", MB_ICONERROR); break;
    }
}

void TForm1::SaveScreenShot(const String& kind, TControl* area)
{
    TakeScreenShot(this, kind, area);
}

void TForm1::Button2Click(TObject* /*Sender*/) { SaveScreenShot("Scope", PanelScope); }

void TForm1::SSviewClick(TObject* /*Sender*/)
{
    auto* viewer = NewForm<TSCviewer>(this);
    if (viewer->OpenBitmap())
        viewer->Show();
    else
        delete viewer;
}
