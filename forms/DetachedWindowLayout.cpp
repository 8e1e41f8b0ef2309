/*
 * Builds the shared part of a picture window: the constructor sets up the form and starts the
 * pop-up menu, and helpers add the input list, the wrapping tool strip and the picture settings. A
 * derived class calls the helpers and must have made Close1, On1, Help1 and the input list before
 * BindWindowEvents, which dereferences them all.
 */
#include "forms/DetachedWindowLayout.h"

#include "forms/LayoutBuilder.h"

using namespace layout_builder;

TDetachedWindowLayout::TDetachedWindowLayout(TComponent* owner, const char* name, const String& caption,
                                             int clientWidth, int clientHeight)
    : TForm(owner)
{
    SetName(name);
    SetCaption(caption);
    SetClientWidth(clientWidth);
    SetClientHeight(clientHeight);
    SetFormStyle(fsStayOnTop);

    PopupMenu1 = Named<TPopupMenu>(this, "PopupMenu1");
    StayOnTop1 = MenuItem(this, PopupMenu1, "StayOnTop1", "Stay On Top");
    StayOnTop1->SetChecked(true);
}

void TDetachedWindowLayout::MakeInputSelector(TWinControl* strip, int left, int top, int labelWidth, int listWidth)
{
    Label1 = Label(this, strip, "Label1", "Monte Carlo", left, top + 3, labelWidth, 16);
    Label1->SetFontBold(true);
    // The list starts empty, so -1 leaves nothing selected.
    Input = List(this, strip, "Input", {}, -1, left, top, listWidth);
}

void TDetachedWindowLayout::FlowToolStrip(TPanel* strip, int rowHeight,
                                          std::initializer_list<std::initializer_list<TControl*>> groups)
{
    // A second call replaces the earlier flow object; the resize handler reads the member each
    // time and so uses the current one.
    StripFlow = std::make_unique<TToolStripFlow>(strip, rowHeight);
    for (const std::initializer_list<TControl*>& g : groups)
        StripFlow->AddGroup(g);
    strip->OnResize = [this](TObject*) { StripFlow->Arrange(); };
}

void TDetachedWindowLayout::MakePicture(TPaintBox* picture)
{
    picture->SetColor(clBlack);
    picture->SetCursor(crCross);
    picture->SetPopupMenu(PopupMenu1);
}

void TDetachedWindowLayout::BindWindowEvents()
{
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    StayOnTop1->OnClick = [this](TObject* s) { StayOnTop1Click(s); };
    Close1->OnClick = [this](TObject* s) { Close1Click(s); };
    On1->OnClick = [this](TObject* s) { On1Click(s); };
    Help1->OnClick = [this](TObject* s) { Help1Click(s); };
    Input->OnChange = [this](TObject* s) { InputChange(s); };
}
