#include "vcl/Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <stdexcept>

#include "vcl/ControlSupport.h"
#include "vcl/ProcessSetup.h"
#include "win/Dialogs.h"
#include "win/GuiThread.h"

using vcl_support::Q;
using vcl_support::S;

namespace {

TApplication gApplication;

// Centres a window of the given outer size on a rectangle.
QPoint CentredOn(const QRect& area, int width, int height)
{
    return QPoint(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2);
}

}  // namespace

TApplication* Application = &gApplication;

void ReportHandlerException(const std::exception* e)
{
    Application->HandleException(e);
}

// --- TSizeConstraints ----------------------------------------------------------

void TSizeConstraints::Changed()
{
    if (FForm)
        FForm->ApplyConstraints();
}

TWorkArea ScreenWorkArea()
{
    TWorkArea area;
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        area = {r.left(), r.top(), r.width(), r.height()};
    }
    return area;
}

std::vector<TWorkArea> ScreenWorkAreas()
{
    std::vector<TWorkArea> areas;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return areas;
    auto add = [&areas](const QScreen* s) {
        const QRect r = s->availableGeometry();
        areas.push_back({r.left(), r.top(), r.width(), r.height()});
    };
    add(primary);
    for (const QScreen* s : QGuiApplication::screens())
        if (s != primary)
            add(s);
    return areas;
}

// --- TForm ---------------------------------------------------------------------

TForm::TForm(TComponent* owner) : TWinControl(owner, new QWidget(nullptr, Qt::Window))
{
    FVisible = false;
    FConstraints.FForm = this;
    RegisterOwnerWidget(Handle(), Widget());
}

TForm::~TForm()
{
    BeforeDestruction();
    DetachEvents();
    if (FModalLoop)
        FModalLoop->exit();
    UnregisterOwnerWidget(Handle());
    if (Application->FMainForm == this)
        Application->FMainForm = nullptr;
}

void TForm::AfterConstruction()
{
    if (FCreated)
        return;
    FCreated = true;
    DispatchEvent(OnCreate, this);
}

void TForm::BeforeDestruction()
{
    if (FDestroyRun)
        return;
    FDestroyRun = true;
    // Pointers first: code run by OnDestroy must already see the form gone.
    for (auto& clear : FPointerSlots)
        clear();
    DispatchEvent(OnDestroy, this);
}

String TForm::GetText() const
{
    return S(Widget()->windowTitle());
}

void TForm::SetTextValue(const String& text)
{
    Widget()->setWindowTitle(Q(text));
}

void TForm::SetVisible(bool visible)
{
    const bool wasShown = Widget()->isVisible();
    FVisible = visible;
    ApplyVisible();
    // Showing a form that is already shown brings it to the front.
    if (visible && wasShown)
        SetFocus();
}

void TForm::ApplyVisible()
{
    QWidget* w = Widget();
    if (!FVisible) {
        w->hide();
        return;
    }
    if (w->isVisible())
        return;
    ApplyPlacement();
    switch (FWindowState) {
    case wsMinimized: w->showMinimized(); break;
    case wsMaximized: w->showMaximized(); break;
    default: w->show(); break;
    }
}

void TForm::ApplyPlacement()
{
    if (FPlaced)
        return;
    FPlaced = true;
    QWidget* w = Widget();
    const int width = Width(), height = Height();
    QRect area;
    TForm* around = nullptr;
    switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter:
        if (QScreen* s = QGuiApplication::primaryScreen())
            area = s->availableGeometry();
        break;
    case poMainFormCenter:
        around = Application->MainForm();
        break;
    case poOwnerFormCenter:
        around = dynamic_cast<TForm*>(Owner());
        break;
    default:
        return;
    }
    if (around && around != this)
        area = around->Widget()->frameGeometry();
    else if (area.isNull())
        if (QScreen* s = QGuiApplication::primaryScreen())
            area = s->availableGeometry();
    if (!area.isNull())
        w->move(CentredOn(area, width, height));
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    QWidget* w = Widget();
    const int extraW = w->frameGeometry().width() - w->width();
    const int extraH = w->frameGeometry().height() - w->height();
    if (FixedBorder()) {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    w->move(left, top);
    w->resize(std::max(0, width - extraW), std::max(0, height - extraH));
    ApplyConstraints();
    if (w->width() != FLastWidth || w->height() != FLastHeight)
        SizeChanged();
}

void TForm::SetClientWidth(int width)
{
    SetBounds(Left(), Top(), width + Width() - ClientWidth(), Height());
}

void TForm::SetClientHeight(int height)
{
    SetBounds(Left(), Top(), Width(), height + Height() - ClientHeight());
}

bool TForm::FixedBorder() const
{
    return FBorderStyle == bsSingle || FBorderStyle == bsDialog || FBorderStyle == bsToolWindow;
}

void TForm::ApplyConstraints()
{
    QWidget* w = Widget();
    if (FixedBorder()) {
        w->setFixedSize(w->size());
        return;
    }
    const int extraW = w->frameGeometry().width() - w->width();
    const int extraH = w->frameGeometry().height() - w->height();
    auto inner = [](int limit, int extra, int none) { return limit > 0 ? std::max(0, limit - extra) : none; };
    w->setMinimumSize(inner(FConstraints.FMinWidth, extraW, 0), inner(FConstraints.FMinHeight, extraH, 0));
    w->setMaximumSize(inner(FConstraints.FMaxWidth, extraW, QWIDGETSIZE_MAX),
                      inner(FConstraints.FMaxHeight, extraH, QWIDGETSIZE_MAX));
    if (w->width() != FLastWidth || w->height() != FLastHeight)
        SizeChanged();
}

void TForm::ApplyFlags()
{
    QWidget* w = Widget();
    Qt::WindowFlags flags;
    switch (FBorderStyle) {
    case bsNone: flags = Qt::Window | Qt::FramelessWindowHint; break;
    case bsDialog: flags = Qt::Dialog; break;
    case bsToolWindow:
    case bsSizeToolWin: flags = Qt::Tool; break;
    default: flags = Qt::Window; break;
    }
    if (FBorderIcons != DefaultBorderIcons && FBorderStyle != bsNone) {
        // Only the buttons asked for; the caption stays.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (FBorderIcons & biSystemMenu)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (FBorderIcons & biMinimize)
            flags |= Qt::WindowMinimizeButtonHint;
        if (FBorderIcons & biMaximize)
            flags |= Qt::WindowMaximizeButtonHint;
        if (FBorderIcons & biHelp)
            flags |= Qt::WindowContextHelpButtonHint;
    }
    if (FFormStyle == fsStayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    if (w->windowFlags() == flags)
        return;
    const bool wasShown = w->isVisible();
    const QRect g = w->geometry();
    w->setWindowFlags(flags);  // hides the window
    w->setGeometry(g);
    if (wasShown)
        w->show();
}

void TForm::SetFormStyle(TFormStyle style)
{
    FFormStyle = style;
    ApplyFlags();
}

void TForm::SetBorderIcons(TBorderIcons icons)
{
    FBorderIcons = icons;
    ApplyFlags();
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    FBorderStyle = style;
    Widget()->setMinimumSize(0, 0);
    Widget()->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    ApplyFlags();
    ApplyConstraints();
}

TWindowState TForm::WindowState() const
{
    const QWidget* w = Widget();
    if (!w->isVisible())
        return FWindowState;
    if (w->isMinimized())
        return wsMinimized;
    if (w->isMaximized())
        return wsMaximized;
    return wsNormal;
}

void TForm::SetWindowState(TWindowState state)
{
    FWindowState = state;
    QWidget* w = Widget();
    if (!w->isVisible())
        return;
    switch (state) {
    case wsMinimized: w->showMinimized(); break;
    case wsMaximized: w->showMaximized(); break;
    default: w->showNormal(); break;
    }
}

void TForm::SetFocus()
{
    vcl_support::RaiseWidget(Widget());
    Widget()->activateWindow();
}

bool TForm::CloseQuery()
{
    bool canClose = true;
    DispatchEvent(OnCloseQuery, this, canClose);
    return canClose;
}

void TForm::Close()
{
    if (FModalLoop) {
        SetModalResult(mrCancel);
        return;
    }
    QPointer<QObject> alive = Context();
    if (!CloseQuery() || !alive)
        return;
    TCloseAction action = caHide;
    DispatchEvent(OnClose, this, action);
    if (!alive || action == caNone)
        return;
    if (Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    FinishClose(action);
}

void TForm::FinishClose(TCloseAction action)
{
    switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    case caNone: break;
    }
}

void TForm::SetModalResult(TModalResult result)
{
    FModalResult = result;
    if (FModalLoop && result != mrNone)
        FModalLoop->exit();
}

TModalResult TForm::ShowModal()
{
    if (FModalLoop || Widget()->isVisible())
        throw std::logic_error("Cannot make a visible window modal");
    QPointer<QObject> alive = Context();
    QWidget* w = Widget();
    w->setWindowModality(Qt::ApplicationModal);
    FModalResult = mrNone;
    QEventLoop loop;
    FModalLoop = &loop;
    Show();
    TCloseAction action = caHide;
    for (;;) {
        if (alive && FModalResult == mrNone && !Application->Terminated())
            loop.exec();
        if (!alive)
            return mrCancel;  // deleted while it was modal
        if (Application->Terminated()) {
            if (FModalResult == mrNone)
                FModalResult = mrCancel;
            break;
        }
        // The modal result asks to close; the handlers may still refuse.
        action = caHide;
        if (CloseQuery() && alive) {
            DispatchEvent(OnClose, this, action);
            if (!alive)
                return mrCancel;
            if (action != caNone)
                break;
        }
        if (!alive)
            return mrCancel;
        FModalResult = mrNone;
    }
    FModalLoop = nullptr;
    const TModalResult result = FModalResult;
    Hide();
    w->setWindowModality(Qt::NonModal);
    if (action == caFree)
        Release();
    return result;
}

void TForm::Release()
{
    if (FReleasePending)
        return;
    FReleasePending = true;
    // Deleted from the application's queue, never from inside a handler of
    // the form; a form destroyed earlier (by its owner) drops the request.
    QPointer<QObject> alive = Context();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [alive, this] {
            if (alive)
                delete this;
        },
        Qt::QueuedConnection);
}

bool TForm::WidgetEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Close:
        // Closing by the window manager takes the same path as Close().
        event->ignore();
        Close();
        return true;
    case QEvent::Show:
        if (!event->spontaneous())
            DispatchEvent(OnShow, this);
        return false;
    case QEvent::Hide:
        if (!event->spontaneous())
            DispatchEvent(OnHide, this);
        return false;
    case QEvent::WindowActivate:
        DispatchEvent(OnActivate, this);
        return false;
    case QEvent::WindowDeactivate:
        DispatchEvent(OnDeactivate, this);
        return false;
    default:
        return TWinControl::WidgetEvent(event);
    }
}

// --- TApplication --------------------------------------------------------------

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication()
{
    Finalize();
}

void TApplication::Initialize(int& argc, char** argv)
{
    if (!QApplication::instance()) {
        process_setup::PrepareEnvironment();
        FOwnApp = std::make_unique<QApplication>(argc, argv);
        process_setup::InstallQuitSignals([] {
            if (Application->OnQuitSignal)
                Application->OnQuitSignal();
            else
                Application->Terminate();
        });
        process_setup::InstallDisplayLoss([] {
            if (Application->OnDisplayLost)
                Application->OnDisplayLost();
        });
    }
    Initialize();
}

void TApplication::Initialize()
{
    FTerminated = false;
}

void TApplication::Finalize()
{
    DestroyComponents();
    FMainForm = nullptr;
    FOwnApp.reset();
}

String TApplication::Title() const
{
    if (!FTitle.empty())
        return FTitle;
    return QCoreApplication::instance() ? S(QCoreApplication::applicationName()) : String();
}

void TApplication::SetTitle(const String& title)
{
    FTitle = title;
    SetApplicationTitle(title);
}

void TApplication::Run()
{
    if (FTerminated)
        return;
    qApp->setQuitOnLastWindowClosed(false);
    if (FMainForm && FShowMainForm)
        FMainForm->Show();
    if (!FTerminated)
        QApplication::exec();
}

void TApplication::Terminate()
{
    FTerminated = true;
    // Leaves every running loop, modal ones included.
    QCoreApplication::exit(0);
}

void TApplication::ProcessMessages()
{
    gui::ServePendingSynchronize();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::ShowException(const std::exception& e)
{
    String text = e.what();
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    HWND owner = FMainForm && FMainForm->Showing() ? FMainForm->Handle() : nullptr;
    MessageBoxW(owner, text, Title(), MB_OK | MB_ICONERROR);
}

void TApplication::HandleException(const std::exception* e)
{
    const std::runtime_error unknown("Unknown exception");
    const std::exception& shown = e ? *e : unknown;
    try {
        if (OnException)
            OnException(this, shown);
        else
            ShowException(shown);
    } catch (...) {
        // The exception box itself failed; there is nowhere left to report.
    }
}
