/*
 * Builds the media player's window: the drive, folder and file lists on the left, the button strip
 * and display on the right. BindEvents runs last and routes list, check box and close events to
 * virtual handlers that a derived class overrides.
 */
#include "forms/MediaPlayerLayout.h"

#include "forms/LayoutBuilder.h"

using namespace layout_builder;

TMPLwinLayout::TMPLwinLayout(TComponent* owner) : TForm(owner)
{
    SetName("MPLwin");
    SetCaption("KL internal Media Player");
    SetBorderStyle(bsSingle);
    // Over the main window, clear of the voltmeter in the screen's corner.
    SetPosition(poMainFormCenter);
    SetClientWidth(560);
    SetClientHeight(300);

    DriveComboBox1 = List(this, this, "DriveComboBox1", {"/"}, 0, 8, 8, 200);
    DirectoryListBox1 = Place<TListBox>(this, this, "DirectoryListBox1", 8, 34, 200, 120);
    FileListBox1 = Place<TListBox>(this, this, "FileListBox1", 8, 160, 200, 104);
    // Index 1 preselects "*.mp3"; the box is disabled below, so the user cannot pick another mask
    // until it is enabled.
    ComboBox1 = List(this, this, "ComboBox1", {"*.*", "*.mp3", "*.wav", "*.avi", "*.mp2"}, 1, 8, 270, 200);
    ComboBox1->SetEnabled(false);

    MPL = Place<TPanel>(this, this, "MPL", 216, 8, 336, 30);
    MPL->SetBevelOuter(bvNone);
    const char* names[] = {"PlayButton", "PauseButton", "StopButton", "StepButton", "BackButton", "RecordButton",
                           "EjectButton"};
    const char* captions[] = {"Play", "Pause", "Stop", "Step", "Back", "Rec", "Eject"};
    // The three arrays run in parallel, so an entry added to one needs its match in the others and
    // a new loop limit. Storing the addresses of the member pointers lets the loop fill the
    // members themselves.
    TButton** buttons[] = {&PlayButton, &PauseButton, &StopButton, &StepButton, &BackButton, &RecordButton,
                           &EjectButton};
    // Buttons are 45 px wide at a step of 47: the last starts at 2 + 6 * 47 = 284 and ends at 329,
    // inside the 336 px strip.
    for (int i = 0; i < 7; ++i)
        *buttons[i] = Button(this, MPL, names[i], captions[i], 2 + i * 47, 3, 45, 24);

    Panel1 = Place<TPanel>(this, this, "Panel1", 216, 44, 336, 220);
    Panel1->SetCaption("Test BETA media player -- Internal use");
    Button1 = Button(this, this, "Button1", "Save", 216, 270, 80, 24);
    Button1->SetEnabled(false);
    CheckBox1 = Check(this, this, "CheckBox1", "Stay on top", false, 310, 273, 120);

    BindEvents();
}

void TMPLwinLayout::BindEvents()
{
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    ComboBox1->OnChange = [this](TObject* s) { ComboBox1Change(s); };
    FileListBox1->OnDblClick = [this](TObject* s) { FileListBox1DblClick(s); };
    // A single click on the list serves as its change event.
    FileListBox1->OnClick = [this](TObject* s) { FileListBox1Change(s); };
    CheckBox1->OnClick = [this](TObject* s) { CheckBox1Click(s); };
}
