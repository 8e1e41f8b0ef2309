#pragma once
// Forms (top-level windows) and the application object.
#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <QPointer>

#include "vcl/Controls.h"

class QApplication;
class QEventLoop;
class QRect;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormStyle { fsNormal, fsStayOnTop };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
                 poMainFormCenter, poOwnerFormCenter };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
// The buttons of a window's caption, as a set of bits.
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = unsigned;
constexpr TBorderIcons DefaultBorderIcons = biSystemMenu | biMinimize | biMaximize;

using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;

class TForm;

// The frame (left, top, right, bottom) between a window's outer and client
// rectangles; none (all zero) while the window manager has not framed it.
std::array<int, 4> FrameAround(const QRect& outer, const QRect& client);

// Forgets the frames the window manager gave the windows so far, so that the
// next windows are sized as a new process sizes them, knowing none (tests
// that start the program again within one process).
void ForgetKnownFrames();

// Size limits of a form's window; 0 means no limit.
class TSizeConstraints {
public:
    int MinWidth() const { return FMinWidth; }
    int MinHeight() const { return FMinHeight; }
    int MaxWidth() const { return FMaxWidth; }
    int MaxHeight() const { return FMaxHeight; }
    void SetMinWidth(int v) { FMinWidth = v; Changed(); }
    void SetMinHeight(int v) { FMinHeight = v; Changed(); }
    void SetMaxWidth(int v) { FMaxWidth = v; Changed(); }
    void SetMaxHeight(int v) { FMaxHeight = v; Changed(); }

private:
    friend class TForm;
    void Changed();
    TForm* FForm = nullptr;
    int FMinWidth = 0, FMinHeight = 0, FMaxWidth = 0, FMaxHeight = 0;
};

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    // The window handle other services know the form by (its address).
    HWND Handle() const { return const_cast<TForm*>(this); }

    void SetVisible(bool visible) override;
    void SetBounds(int left, int top, int width, int height) override;
    // The window manager's frame around the client area (left, top, right,
    // bottom): the real one while the window is framed, else the one this
    // border style's windows were last given (none without a manager).
    // Width() and Height() are outer sizes with it, shown or not.
    std::array<int, 4> FrameExtents() const;
    // The outer size, frame included (what Width() and Height() give).
    int OuterWidth() const;
    // The frame's place (what Left() and Top() give).
    int OuterLeft() const;
    int OuterTop() const;
    int OuterHeight() const;
    void SetClientWidth(int width) override;
    void SetClientHeight(int height) override;

    // Runs OnCloseQuery and OnClose; the action decides what happens (hide by
    // default, none refuses, free deletes the form after the handler returns).
    // Closing the main form ends the application.
    void Close();
    bool CloseQuery();
    // Shows the form modally and returns once ModalResult is set (and the
    // close handlers agree).
    TModalResult ShowModal();
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult result);
    // Deletes the form once the current event has been handled.
    void Release();
    void SetFocus();

    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle style);
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle style);
    // Which caption buttons the window offers; biSystemMenu is the close box.
    // Without it the window manager's own close requests are ignored.
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons icons);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition position) { FPosition = position; }
    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);
    TSizeConstraints* Constraints() { return &FConstraints; }
    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool preview) { FKeyPreview = preview; }

    // Registers a global window pointer that names this form: it is set to
    // null when the form is destroyed, however that happens.
    template <class T>
    void BindPointer(T** slot)
    {
        FPointerSlots.push_back([this, slot] {
            if (*slot && static_cast<TForm*>(*slot) == this)
                *slot = nullptr;
        });
    }

    // Runs OnCreate; the application and NewForm call it once the whole form
    // (subclass included) is built.
    virtual void AfterConstruction();
    void BeforeDestruction() override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    bool WidgetEvent(QEvent* event) override;

protected:
    String GetText() const override;
    void SetTextValue(const String& text) override;
    void ApplyVisible() override;

private:
    friend class TSizeConstraints;
    void ApplyFlags();
    // Ends the staying on top that `lender` lent to the windows opened from
    // it: they are then on top only by their own style. Gives those windows.
    static std::vector<QPointer<QWidget>> EndLentOnTop(const QWidget* lender);
    // Holds back what a minimised `lender` lent, and what those windows
    // passed on; lends it again once the lender is restored and stays on top.
    static void HoldLentOnTop(const QWidget* lender);
    static void ResumeLentOnTop(const QWidget* lender);
    void ApplyConstraints();
    void ApplyPlacement();
    bool FixedBorder() const;
    void FinishClose(TCloseAction action);
    void SettlePendingBounds();
    // The size limits (outer sizes) on the client, with the frame known.
    void ApplyLimits();
    // Sets the bounds; each of the sizes (across, down) is the client's
    // where `client` says so, else the outer one.
    void PlaceBounds(int left, int top, std::array<int, 2> size, std::array<bool, 2> client);
    // Whether a size along an axis (0 across, 1 down) stands as a client size
    // asked for before the frame was known.
    bool PendingClient(int axis) const { return FBoundsPending && FPendingClient[axis]; }
    // The frame's share of the outer size along an axis.
    int FrameAcross(int axis) const;

    TModalResult FModalResult = mrNone;
    QEventLoop* FModalLoop = nullptr;
    TFormStyle FFormStyle = fsNormal;
    // Staying on top lent by the window it was opened from, while it shows
    // and that one shows (a modal window's: while it is modal).
    bool FOnTopLent = false;
    // Lent, and held back while the lender is minimised.
    bool FOnTopHeld = false;
    // Hidden, without the focus, by the command still running: shown again
    // by it, the window is laid out again, not opened.
    bool FHiddenByCommand = false;
    // The window flags last asked of the toolkit, before it adds its own
    // hints to them (what the widget reports).
    Qt::WindowFlags FAskedFlags = Qt::Window;
    // The window the person worked in when this one opened.
    QPointer<QWidget> FOpenedFrom;
    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons = DefaultBorderIcons;
    TPosition FPosition = poDesigned;
    TWindowState FWindowState = wsNormal;
    TSizeConstraints FConstraints;
    bool FKeyPreview = false;
    bool FPlaced = false;
    bool FCreated = false;
    bool FDestroyRun = false;
    bool FReleasePending = false;
    // Bounds asked for before the window manager had framed the window: the
    // frame's place, and each size as asked, outer or the client's (a client
    // size stays the client's whatever frame comes); with the frame (left,
    // top, right, bottom) they were worked out with. Put right once the real
    // frame is known.
    bool FBoundsPending = false;
    int FPendingBounds[4] = {0, 0, 0, 0};
    std::array<bool, 2> FPendingClient{false, false};
    std::array<int, 4> FPendingFrame{0, 0, 0, 0};
    // The pending place is a centred one, to be centred again with the real
    // frame's outer size.
    bool FCentrePending = false;
    std::vector<std::function<void()>> FPointerSlots;
};

// The part of the primary screen that windows may cover (without panels and
// task bars), in pixels; all zero when there is no screen.
struct TWorkArea {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};
TWorkArea ScreenWorkArea();
// The work areas of every screen, the primary one first; empty when there
// is no screen.
std::vector<TWorkArea> ScreenWorkAreas();

// Builds a form and runs its OnCreate: the way to create a form on demand.
template <class T, class... Args>
T* NewForm(Args&&... args)
{
    T* form = new T(std::forward<Args>(args)...);
    form->AfterConstruction();
    return form;
}

// A window made on demand and named by a global pointer. A request gives the
// window in `slot` the focus; when there is none, it creates one owned by
// `owner`, stores it in `slot`, shows it and runs `prepare` on it
// (placement, layout). Closing the window hides it and sets `slot` back to null at
// once, so the next request creates a new instance; `onClose` then runs
// while the closed window still exists (to keep its placement), and the
// window is freed from the event queue. A close that the window's own
// OnClose refuses (caNone) keeps it. `slot` must outlive the window.
template <class T>
T* ShowOnDemand(T*& slot, TComponent* owner, const std::function<void(T&)>& prepare = {},
                const std::function<void(T&)>& onClose = {})
{
    if (slot) {
        slot->SetFocus();
        return slot;
    }
    T* form = NewForm<T>(owner);
    form->BindPointer(&slot);
    slot = form;
    T** pointer = &slot;
    TCloseEvent own = form->OnClose;
    form->OnClose = [form, pointer, own, onClose](TObject* sender, TCloseAction& action) {
        if (own)
            own(sender, action);
        if (action == caNone)
            return;
        if (*pointer == form)
            *pointer = nullptr;
        if (onClose)
            onClose(*form);
        form->Hide();
        action = caFree;
    };
    // Placed once shown, when the window's frame is known.
    form->Show();
    if (prepare)
        prepare(*form);
    return form;
}

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Creates the Qt application when there is none yet (argc must outlive it).
    void Initialize(int& argc, char** argv);
    void Initialize();
    // Deletes every form and the Qt application made by Initialize.
    void Finalize();

    String Title() const;
    void SetTitle(const String& title);

    // Creates a form owned by the application and stores it in ref (already
    // while its constructor runs); the first form becomes the main form.
    template <class T>
    void CreateForm(T*& ref)
    {
        void* memory = ::operator new(sizeof(T));
        ref = static_cast<T*>(memory);
        T* form = nullptr;
        try {
            form = new (memory) T(this);
        } catch (...) {
            ::operator delete(memory);
            ref = nullptr;
            throw;
        }
        form->BindPointer(&ref);
        form->AfterConstruction();
        if (!FMainForm)
            FMainForm = form;
    }

    // Shows the main form and runs the event loop until Terminate (closing
    // the main form terminates).
    void Run();
    void Terminate();
    // Called instead of Terminate when the system asks the program to end
    // (SIGTERM at logout or shutdown, SIGINT); the handler ends the program
    // itself once it has kept what must survive.
    std::function<void()> OnQuitSignal;
    // Called when the display went away (the X server ended): the windows
    // are gone, and the process ends as soon as the handler returns.
    std::function<void()> OnDisplayLost;
    bool Terminated() const { return FTerminated; }
    void ProcessMessages();
    TForm* MainForm() const { return FMainForm; }
    bool ShowMainForm() const { return FShowMainForm; }
    void SetShowMainForm(bool show) { FShowMainForm = show; }

    // The exception box: the message (with a full stop added unless it ends
    // in punctuation) under the application title, with an error icon.
    void ShowException(const std::exception& e);
    // What an event handler's escaped exception leads to: OnException when
    // assigned, otherwise ShowException.
    void HandleException(const std::exception* e);
    // The program leaves it unassigned (the box above is its behaviour); an observer for tests.
    std::function<void(TObject* sender, const std::exception& e)> OnException;

private:
    friend class TForm;
    std::unique_ptr<QApplication> FOwnApp;
    TForm* FMainForm = nullptr;
    String FTitle;
    bool FTerminated = false;
    bool FShowMainForm = true;
};

extern TApplication* Application;
