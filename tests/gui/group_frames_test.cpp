// Group boxes and radio groups on a real X server: no control of a group
// sits on what the group draws itself (its frame line and its title), in
// every window that has groups, on every page.
// With KORVELLE_SHOT_DIR set, each page's picture is saved there.
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "generator/CustomDef.h"
#include "generator/GenFun.h"
#include "gui/GuiFixture.h"
#include "settings/Compensation.h"
#include "settings/Settings.h"
#include "vcl/ComCtrls.h"

namespace {

// What the group draws of itself, without its controls: its frame lines and
// its title, the pixels that differ both from its parent's background and
// from the fill inside the frame (a style may tint the inside).
QImage OwnDrawing(QGroupBox* group)
{
    QImage image(group->size(), QImage::Format_RGB32);
    image.fill(group->palette().color(group->backgroundRole()));
    group->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// "group 'title': control 'text' covers n pixels of the frame", one line
// per control of the shown groups below root that covers any.
std::vector<std::string> ControlsOnFrames(QWidget* root)
{
    std::vector<std::string> faults;
    for (QGroupBox* group : root->findChildren<QGroupBox*>()) {
        if (!group->isVisible())
            continue;
        const QImage own = OwnDrawing(group);
        const QRgb background = group->palette().color(group->backgroundRole()).rgb() & 0xFFFFFF;
        const QRgb inside = own.pixel(own.width() / 2, own.height() / 2) & 0xFFFFFF;
        const auto line = [&](int x, int y) {
            const QRgb p = own.pixel(x, y) & 0xFFFFFF;
            return p != background && p != inside;
        };
        int drawn = 0;
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x)
                drawn += line(x, y);
        if (drawn == 0)
            faults.push_back("group '" + group->title().toStdString() + "' draws no frame");
        for (QWidget* c : group->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!c->isVisibleTo(group))
                continue;
            const QRect r = c->geometry().intersected(own.rect());
            int covered = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    covered += line(x, y);
            if (covered > 0) {
                const QVariant text = c->property("text");
                faults.push_back("group '" + group->title().toStdString() + "': " + c->metaObject()->className() +
                                 " '" + text.toString().toStdString() + "' covers " + std::to_string(covered) +
                                 " pixels of the frame");
            }
        }
    }
    return faults;
}

class GroupFramesOnX11 : public GuiFixture {
protected:
    void ShowWindow(TForm* form)
    {
        form->Show();
        QWindow* handle = form->Widget()->window()->windowHandle();
        ASSERT_TRUE(ServeUntil([handle] { return handle && handle->isExposed(); }));
        Settle();
    }

    // Every page of the window's page control (none: the window as it is).
    void ExpectFramesFree(TForm* form, TPageControl* pages, const std::string& name)
    {
        ASSERT_NO_FATAL_FAILURE(ShowWindow(form));
        const int count = pages ? pages->PageCount() : 1;
        for (int i = 0; i < count; ++i) {
            std::string page = name;
            if (pages) {
                pages->SetActivePage(pages->Pages(i));
                Settle();
                page += "-" + pages->Pages(i)->Caption();
                std::replace(page.begin(), page.end(), '/', '-');
            }
            for (const std::string& fault : ControlsOnFrames(form->Widget()))
                ADD_FAILURE() << page << ": " << fault;
            if (const char* dir = std::getenv("KORVELLE_SHOT_DIR"))
                form->Widget()->window()->grab().save(QDir(dir).filePath(QString::fromStdString(page + ".png")));
        }
        form->Hide();
        Settle();
    }
};

TEST_F(GroupFramesOnX11, NoControlSitsOnItsGroupsFrameInAnyWindow)
{
    ShowMainWindow();
    for (const std::string& fault : ControlsOnFrames(Form1->Widget()))
        ADD_FAILURE() << "main window: " << fault;
    ExpectFramesFree(Setting, Setting->PageControl1, "settings");
    ASSERT_NE(GenFun, nullptr);
    ExpectFramesFree(GenFun, GenFun->PageControl1, "generator");
    std::unique_ptr<TCustomDef> tool(NewForm<TCustomDef>(GenFun));
    ExpectFramesFree(tool.get(), tool->PageControl1, "visual-tool");
    tool.reset();
    std::unique_ptr<TSComp> compensation(new TSComp(Setting));
    ExpectFramesFree(compensation.get(), nullptr, "compensation");
}

}  // namespace
