#pragma once
// The fixture of the tests that drive the program's windows under a window
// manager as a person does: a click on a control once it is on the screen,
// and a window opened by such a click.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <string>

#include "gui/GuiFixture.h"
#include "gui/PersonInput.h"
#include "gui/WindowFrame.h"
#include "vcl/Forms.h"

// The form's window while it is shown; none while it is hidden or gone.
inline QWidget* Shown(TForm* form)
{
    return form && form->Widget()->isVisible() ? form->Widget()->window() : nullptr;
}

// The title of one of the program's windows, by its X window.
inline std::string TitleOf(WId id)
{
    if (id == 0)
        return "(none)";
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->internalWinId() == id)
            return "'" + w->windowTitle().toStdString() + "'";
    return "(not the program's)";
}

class WmFixture : public GuiFixture {
public:
    using GuiFixture::ServeUntil;
    using GuiFixture::Settle;

    // A click on a control of a shown window, its pages brought forward by
    // their tabs first.
    static void Click(TControl* control)
    {
        QWidget* w = control->Widget();
        person::ShowPagesOf(w);
        ASSERT_TRUE(ServeUntil([w] { return w->isVisible() && window_frame::Placed(w); }, 120))
            << control->Name() << " is not on the screen";
        Settle();
        person::ClickControl(w);
        Settle();
    }

    // The window a click on the control opens; given once it is framed.
    template <class Form>
    static Form* OpenBy(TControl* control, Form** window)
    {
        Click(control);
        EXPECT_TRUE(ServeUntil([window] { return Shown(*window) && window_frame::Placed(Shown(*window)); }, 120))
            << control->Name() << " opened no window";
        Settle();
        return *window;
    }
};
