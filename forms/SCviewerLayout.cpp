/*
 * Builds the screen-shot viewer from a menu tree, an image area and file dialogs, then binds four
 * menu commands to virtual methods. Menus are built from the top down, since a SubItem call needs
 * the item above it.
 */
#include "forms/SCviewerLayout.h"

#include "forms/LayoutBuilder.h"

using namespace layout_builder;

TSCviewerLayout::TSCviewerLayout(TComponent* owner) : TForm(owner)
{
    SetName("SCviewer");
    SetCaption("Screen shot viewer 1.0");
    SetFormStyle(fsStayOnTop);
    SetClientWidth(484);
    SetClientHeight(241);

    MainMenu1 = Named<TMainMenu>(this, "MainMenu1");
    File1 = SubItem(this, MainMenu1->Items(), "File1", "File");
    Open1 = SubItem(this, File1, "Open1", "Open");
    Save1 = SubItem(this, File1, "Save1", "Save");
    Option1 = SubItem(this, MainMenu1->Items(), "Option1", "Option");
    Fittowindow1 = SubItem(this, Option1, "Fittowindow1", "Stretch image");
    // This mark and SetStretch(true) below describe the same start state, so change them together.
    Fittowindow1->SetChecked(true);
    Edit1 = SubItem(this, MainMenu1->Items(), "Edit1", "Edit");
    SavetoClipboard1 = SubItem(this, Edit1, "SavetoClipboard1", "Save to Clipboard");
    MainMenu1->SetForm(this);

    // The menu bar lies over the top strip of the client area.
    MenuStrip = PlainPanel(this, this, "MenuStrip", alTop, 24);
    // With alClient the image takes what the strip leaves, 241 - 24 = 217 pixels, so the strip has
    // to be as high as the menu bar.
    Image1 = Aligned<TImage>(this, this, "Image1", alClient, 217);
    Image1->SetCenter(true);
    Image1->SetStretch(true);

    OpenDialog1 = Named<TOpenDialog>(this, "OpenDialog1");
    SaveDialog1 = Named<TSaveDialog>(this, "SaveDialog1");

    Open1->OnClick = [this](TObject* s) { Open1Click(s); };
    Save1->OnClick = [this](TObject* s) { Save1Click(s); };
    Fittowindow1->OnClick = [this](TObject* s) { Fittowindow1Click(s); };
    SavetoClipboard1->OnClick = [this](TObject* s) { SavetoClipboard1Click(s); };
}
