/*
 * Lays out a small fixed tool window: a black paint box above a 41 pixel strip of controls. The
 * constructor creates the controls and then binds the events, which reach a derived window through
 * virtual handlers with empty defaults.
 */
#include "forms/VectLayout.h"

#include "forms/LayoutBuilder.h"
#include "vcl/Color.h"

using namespace layout_builder;

TVectLayout::TVectLayout(TComponent* owner) : TForm(owner)
{
    SetName("Vect");
    SetCaption("Vector Scope 1.0");
    SetFormStyle(fsStayOnTop);
    SetBorderStyle(bsToolWindow);
    SetBorderIcons(0);
    SetLeft(0);
    SetTop(0);
    SetClientWidth(300);
    // 300 for the drawing plus 41 for the strip; change it together with the two panel heights.
    SetClientHeight(341);
    SetColor(clBlack);

    Panel1 = PlainPanel(this, this, "Panel1", alTop, 300);
    Panel1->SetCaption("");
    Panel1->SetColor(clBlack);
    PB = Aligned<TPaintBox>(this, Panel1, "PB", alClient, 300);
    PB->SetColor(clBlack);

    Panel2 = PlainPanel(this, this, "Panel2", alBottom, 41);
    Panel2->SetCaption("");
    Panel2->SetColor(clBtnFace);  // the controls' strip, not the black drawing
    Values = Check(this, Panel2, "Values", "Values", true, 8, 12, 64);
    XY = Check(this, Panel2, "XY", "XY", true, 76, 12, 40);
    XY->SetVisible(false);
    AutoScale = Check(this, Panel2, "AutoScale", "AutoScale", true, 120, 12, 80);
    AutoScale->SetVisible(false);
    PHI = Place<TPanel>(this, Panel2, "PHI", 184, 8, 108, 25);
    PHI->SetCaption("--.--");
    PHI->SetColor(clBlack);
    PHI->SetFontColor(clWhite);
    // The bar spans x 76 to 176, across the places of XY and AutoScale, so these hidden controls
    // cannot all be shown without moving some.
    PH = Track(this, Panel2, "PH", trHorizontal, -180, 180, 0, 76, 8, 100, 25);
    PH->SetVisible(false);

    BindEvents();
}

TVectLayout::~TVectLayout()
{
    BeforeDestruction();
}

void TVectLayout::BindEvents()
{
    // Binding needs PB and Values to exist already.
    OnShow = [this](TObject* s) { FormShow(s); };
    PB->OnPaint = [this](TObject* s) { PBPaint(s); };
    Values->OnClick = [this](TObject* s) { ValuesClick(s); };
}
