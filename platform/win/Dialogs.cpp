#include "win/Dialogs.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpacerItem>
#include <QStringList>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include "win/GuiThread.h"

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#include <xcb/xinput.h>
#endif

// The toolkit's own key delivery for its test library, which sends keys as
// the window system does: the focus object is asked first whether it takes
// the key itself (ShortcutOverride), then the application's shortcuts. True
// when a shortcut took the key.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int key, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace {

std::mutex& g_mutex = *new std::mutex;  // lives as long as g_owners
std::shared_ptr<DialogResponder> g_responder;  // null: the interactive one
std::string g_title = "Korvelle";
PrintTarget g_printTarget;  // the print dialog's last choice
// Forms unregister themselves when they are destroyed, which can be during
// the program's exit, after this unit's statics would be gone: the registry
// lives until the process ends.
std::map<HWND, QPointer<QWidget>>& g_owners = *new std::map<HWND, QPointer<QWidget>>;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// --- interactive responder -------------------------------------------------

#if QT_CONFIG(xcb)
// The program's connection to the X server; null where it runs on none.
xcb_connection_t* XConnection()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app != nullptr ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}
#endif

// The real presses of keys, as the X server reports them to every client
// whatever window has the focus (the X Input extension's raw events): the
// server sends none for a held key's repeats, and stamps each with the
// time of the key event it goes with, ahead of it in the program's stream.
// A key event whose press the server reported is the person's; one it did
// not is a repeat, however late the program reads it, and wherever the
// key went up meanwhile (in another program, or in no window at all while
// a box was being taken away). Null where the server reports none.
class RawKeyPresses : public QObject, public QAbstractNativeEventFilter {
public:
    static RawKeyPresses* Instance()
    {
        static QPointer<RawKeyPresses> instance;
        static QPointer<QCoreApplication> askedFor;
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr || askedFor == app)
            return instance;
        delete instance.data();
#if QT_CONFIG(xcb)
        // Asked again while the toolkit has not yet connected to the server.
        xcb_connection_t* connection = XConnection();
        if (connection == nullptr)
            return nullptr;
        askedFor = app;
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_input_id);
        if (extension == nullptr || !extension->present)
            return nullptr;
        // The master devices' raw presses: one a press, whichever device
        // made it. The toolkit selects for all devices on the root, a
        // selection of its own that this one leaves as it is.
        struct {
            xcb_input_event_mask_t head;
            uint32_t mask;
        } select{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS};
        for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem > 0; xcb_screen_next(&it)) {
            xcb_generic_error_t* error = xcb_request_check(
                connection, xcb_input_xi_select_events_checked(connection, it.data->root, 1, &select.head));
            if (error != nullptr) {
                std::free(error);
                return nullptr;
            }
        }
        instance = new RawKeyPresses(*app, extension->major_opcode);
#endif
        return instance;
    }

    // Whether the server reported a press of the key at that time.
    bool PressedAt(quint32 code, quint64 time) const
    {
        const auto it = presses_.find(code);
        return it != presses_.end() &&
               std::find(it->second.begin(), it->second.end(), static_cast<quint32>(time)) != it->second.end();
    }

    ~RawKeyPresses() override
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

protected:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
#if QT_CONFIG(xcb)
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC)
            return false;
        const auto* raw = static_cast<const xcb_input_raw_key_press_event_t*>(message);
        if (raw->extension != opcode_ || raw->event_type != XCB_INPUT_RAW_KEY_PRESS)
            return false;
        std::deque<quint32>& times = presses_[raw->detail];
        times.push_back(raw->time);
        if (times.size() > kKept)
            times.pop_front();
        return true;
#else
        (void)type;
        (void)message;
        return false;
#endif
    }

private:
    RawKeyPresses(QCoreApplication& app, quint8 opcode) : QObject(&app), opcode_(opcode)
    {
        app.installNativeEventFilter(this);
    }

    // Enough of each key's last presses for the events the program has
    // still to read: far more than a person types while it lags.
    static constexpr std::size_t kKept = 64;
    quint8 opcode_;
    std::map<quint32, std::deque<quint32>> presses_;  // key code -> times of its last presses
};

// From the start, so that the presses read ahead of their key events are
// known by the time a box or a window judges those.
void WatchRawKeyPresses() { RawKeyPresses::Instance(); }
Q_COREAPP_STARTUP_FUNCTION(WatchRawKeyPresses)

// The keys the X server holds down now, by key code; none where the program
// does not run on an X server.
std::set<quint32> KeysDownNow()
{
    std::set<quint32> down;
#if QT_CONFIG(xcb)
    xcb_connection_t* connection = XConnection();
    if (connection == nullptr)
        return down;
    xcb_query_keymap_reply_t* keymap = xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
    if (keymap == nullptr)
        return down;
    for (quint32 code = 0; code < 256; ++code)
        if (keymap->keys[code / 8] & (1u << (code % 8)))
            down.insert(code);
    std::free(keymap);
#endif
    return down;
}

// A key held down since before a dialog opened repeats into it: the Return
// that answered the box before it, still down when this one opens (or whose
// release never reached the X server), would answer this one with its
// default button a moment later, unseen. Such a key counts for the dialog
// once it has been let go. The same holds for the window the focus goes
// back to once a dialog is answered: the Return that answered a refusal,
// still held, would enter the refused value again and raise the box anew.
//
// Where the server reports the real presses (RawKeyPresses), a press it
// reported is new, and any other a held key's repeat, wherever the key went
// up meanwhile: the Return that answered a box, let go in another program
// or in no window of the program while the box was being taken away, left
// the person's next Return in the window behind it taken for a repeat.
// Elsewhere the events alone tell it, not the server's state when the
// program reads them: a repeat comes as a release and a press with one time
// stamp; a press with a time of its own follows a key really let go, and is
// a new one (on a loaded machine a repeat is read after the key went up at
// the server, and its press, taken for a new one, answered "Close
// Korvelle?" with Yes). A press that comes before any release is another
// program's (the server cannot repeat a key that is up, nor press one that
// is down): a dialog takes it, a window the focus went back to does not,
// since the key was not pressed for it. A key let go anywhere in the
// program counts, and keys let go in another program count once the window
// is active again. The guard lives with the window, until each of its keys
// was pressed anew.
class HeldKeysGuard : public QObject {
public:
    enum LonePress { Taken, Held };
    // The keys down now, and `alsoHeld`: keys the program has seen go down
    // and not yet seen go up. A press from `pressedAfter` on (server time)
    // can be new; one before it cannot: the tail of the Return that raised
    // a box, handed on to the field's parents once the box is answered, was
    // taken for the person's next and raised the box again.
    HeldKeysGuard(QWidget& window, LonePress lonePress, const std::set<quint32>& alsoHeld = {},
                  quint64 pressedAfter = 0)
        : QObject(&window), window_(window), lonePress_(lonePress), pressedAfter_(pressedAfter)
    {
        // One guard a window: a newer one knows which keys are down now.
        for (QObject* child : window.children())
            if (auto* older = dynamic_cast<HeldKeysGuard*>(child); older != nullptr && older != this)
                older->deleteLater();
        for (quint32 code : KeysDownNow())
            held_[code] = kNoRelease;
        for (quint32 code : alsoHeld)
            held_.emplace(code, kNoRelease);
        if (held_.empty())
            deleteLater();
        else
            QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (held_.empty())
            return false;
        if (type == QEvent::WindowActivate && target == &window_) {
            // The server's state now is stale either way on a loaded
            // machine; the raw presses tell it whenever the events come.
            if (RawKeyPresses::Instance() == nullptr)
                Prune();
            return false;
        }
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::KeyRelease)
            return false;
        auto* widget = qobject_cast<QWidget*>(target);
        if (widget == nullptr)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto held = held_.find(key->nativeScanCode());
        if (held == held_.end())
            return false;
        const bool ours = widget->window() == &window_;
        if (type == QEvent::KeyRelease) {
            // Wherever in the program it is let go: the Return that
            // answers a box goes up in the box being taken away, or in a
            // second box.
            held->second = key->timestamp();
            return ours;
        }
        if (!ours)
            return false;
        const RawKeyPresses* raw = RawKeyPresses::Instance();
        bool pressed = false;
        bool anew = false;  // pressed since the key was held: it is let go
        if (raw != nullptr) {
            pressed = anew = ComesAfter(key->timestamp(), pressedAfter_) &&
                             raw->PressedAt(held->first, key->timestamp());
        } else {
            // A lone press stamped after the dialog's last input before its
            // answer is a key pressed since: the server's state, read late on
            // a loaded machine, had it down already (Ctrl+A typed at once
            // after the answer was lost).
            const bool lone = held->second == kNoRelease;
            const bool sinceAnswer = lonePress_ == Held && pressedAfter_ != 0 &&
                                     ComesAfter(key->timestamp(), pressedAfter_);
            pressed = !key->isAutoRepeat() && key->timestamp() != held->second &&
                      (!lone || lonePress_ == Taken || sinceAnswer);
            anew = pressed && (!lone || sinceAnswer);
        }
        if (pressed) {
            if (anew && type == QEvent::KeyPress) {
                held_.erase(held);
                if (held_.empty())
                    deleteLater();
            }
            return false;
        }
        // Taken here, so that no shortcut acts on it either.
        event->accept();
        return true;
    }

private:
    // Whether a server time comes after another (none: 0). The server's
    // clock counts milliseconds in 32 bits and wraps after 49 days.
    static bool ComesAfter(quint64 time, quint64 since)
    {
        return since == 0 || static_cast<qint32>(static_cast<quint32>(time) - static_cast<quint32>(since)) > 0;
    }

    // Keys let go while the program had no key events.
    void Prune()
    {
        const std::set<quint32> down = KeysDownNow();
        std::erase_if(held_, [&down](const auto& key) { return down.count(key.first) == 0; });
        if (held_.empty())
            deleteLater();
    }

    static constexpr quint64 kNoRelease = ~quint64{0};
    QWidget& window_;
    LonePress lonePress_;
    quint64 pressedAfter_;
    std::map<quint32, quint64> held_;  // key code -> time of its last release seen
};

// The window the focus was last given back to after a dialog, until the
// window system says which window has it.
QPointer<QWidget>& FocusReturnsTo()
{
    static QPointer<QWidget> window;
    static QPointer<QCoreApplication> watching;
    if (watching != QCoreApplication::instance()) {
        watching = QCoreApplication::instance();
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [](QWindow* now) {
            if (now != nullptr)
                window.clear();
        });
    }
    return window;
}

// The window a box stands over: the one the person works in, so that the
// box opens in front of it with the focus and the focus comes back to it
// once the box is answered. A caller often names another window as the
// box's owner (a value typed in the counter is checked by code that names
// the main window); a window manager keeps a box just above the window it
// belongs to, which left such a box under the window the person typed in.
// The named owner counts when the person works in no window of the program
// (a box raised by a timer or a worker while they are elsewhere).
QWidget* DialogParent(HWND owner)
{
    const auto shown = [](QWidget* w) { return w != nullptr && w->isVisible() ? w->window() : nullptr; };
    if (QWidget* w = shown(QApplication::activeModalWidget()))
        return w;
    if (QWidget* w = shown(QApplication::activeWindow()))
        return w;
    // Just after a box is answered the window system has not yet said which
    // window has the focus now: a second box raised at once belongs where
    // the focus goes back to.
    if (QWidget* w = shown(FocusReturnsTo()))
        return w;
    if (QWidget* w = OwnerWidget(owner))
        return w->window();
    return nullptr;
}

// Gives the focus back to the window a dialog stood over once it is
// answered, while the program is the one the person works in. Window
// managers give it elsewhere: to the window the program named first, or the
// one focused before the window the dialog stood over, when that is a tool
// window (Openbox passes such windows over).
void GiveFocusBack(QWidget* over)
{
    if (over == nullptr || !over->isVisible() || over->isMinimized() ||
        QGuiApplication::applicationState() != Qt::ApplicationActive)
        return;
    FocusReturnsTo() = over;
    over->activateWindow();
}

// Keys that reach a dialog after its answer belong to the window the focus
// goes back to: the person types on as soon as the dialog is answered, and
// a program that lags behind reads those keys while the X server still has
// the focus on the dialog (Ctrl+A went to the box, which was gone when the
// program read it, and the digits after it were appended to the refused
// value). So the dialog's window is kept, hidden, until no key can reach it
// any more: until another window of the program has the focus (the server
// sends that after every key it sent the dialog) or the window it stood
// over goes; the keys it gets meanwhile are handed on to that window,
// where its guard judges the keys still held from the answer.
//
// The X focus goes to that window before the dialog leaves the screen. A
// window manager gives the focus of a window taken away elsewhere (Openbox
// to the window focused before, passing tool windows over: the counter, or
// the main window) until the program's own request for it comes, and keys
// typed in that gap went to the counter's field, or were lost in the main
// window.
//
// Keys read in one go with the answer are delivered before the dialog's
// caller has gone on from the answer: handed on at once, they would be
// handled inside the caller's call (the corrected value entered while the
// check of the refused one is still under way). They, and every key that
// reaches any window of the program meanwhile, are held back in their
// order until the caller has gone back to the event loop and the focus has
// left the dialog. A key handed on to the window with the focus takes the
// way a typed key takes (its shortcuts, a Tab that selects the next field's
// text); handed on before the window had the focus, a Tab moved into the
// next field without selecting it, and the next value was added to the old.
class KeysAfterAnswer : public QObject {
public:
    KeysAfterAnswer(QDialog& dialog, QWidget* over) : QObject(&dialog), dialog_(dialog), over_(over)
    {
        QCoreApplication::instance()->installEventFilter(this);
        connect(&dialog, &QDialog::finished, this, &KeysAfterAnswer::Answered);
    }

    // The dialog's run returned: what was held back goes out once the
    // caller is back in the event loop.
    void Returned()
    {
        returned_ = true;
        Answered();
        QMetaObject::invokeMethod(this, &KeysAfterAnswer::BackInTheLoop, Qt::QueuedConnection);
    }

    // Whether it lets the dialog go itself, once no key can reach it: not
    // when it never ran, nor when no window of the program takes its keys.
    bool KeepsDialog()
    {
        keeps_ = returned_ && over_ != nullptr;
        LetGoOnceUnreachable();
        return keeps_;
    }

    // The dialog, with the focus, is about to leave the screen: the focus
    // goes to the window it stood over first, at the time of the person's
    // last input to the dialog (so that a later choice of theirs, a click
    // in another program, stands).
    void Leaving()
    {
#if QT_CONFIG(xcb)
        QWidget* over = over_ != nullptr ? over_->window() : nullptr;
        if (over == nullptr || !over->isVisible() || over->isMinimized() || lastInputAt_ == 0 ||
            dialog_.windowHandle() == nullptr || QGuiApplication::focusWindow() != dialog_.windowHandle())
            return;
        xcb_connection_t* connection = XConnection();
        if (connection == nullptr)
            return;
        const auto window = static_cast<xcb_window_t>(over->winId());
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, static_cast<xcb_timestamp_t>(lastInputAt_));
        // Whether it took (a later choice of the person's stands): the
        // toolkit then hears of the focus there, and the keys held back
        // wait for it, so that they act there as typed keys do. The toolkit
        // drops the focus of the dialog as it hides it, before it hears
        // where the focus went.
        xcb_get_input_focus_reply_t* focus =
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        focusComing_ = focus != nullptr && focus->focus == window;
        std::free(focus);
#endif
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        auto* window = qobject_cast<QWindow*>(target);
        if (window == nullptr || !event->spontaneous())
            return false;
        const bool dialogs = window == dialog_.windowHandle();
        if (!answered_ && dialogs && event->isInputEvent())
            lastInputAt_ = static_cast<const QInputEvent*>(event)->timestamp();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (!answered_) {
            if (dialogs && type == QEvent::KeyPress)
                down_.insert(key->nativeScanCode());
            else if (dialogs)
                down_.erase(key->nativeScanCode());
            return false;
        }
        if (!dialogs && !holding_)
            return false;
        QWindow* to = window;
        if (dialogs)
            to = over_ != nullptr ? over_->window()->windowHandle() : nullptr;
        if (to == nullptr)
            return true;
        std::unique_ptr<QKeyEvent> copy(key->clone());
        if (holding_)
            heldBack_.emplace_back(to, std::move(copy));
        else
            HandOn(*to, *copy);
        return true;
    }

private:
    void Answered()
    {
        if (answered_)
            return;
        answered_ = true;
        holding_ = true;
        // The keys down at the answer, the one that gave it among them,
        // are judged where the focus goes back to.
        if (over_ != nullptr && over_->isVisible())
            new HeldKeysGuard(*over_, HeldKeysGuard::Held, down_, lastInputAt_);
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
            if (now != nullptr && now != dialog_.windowHandle()) {
                focusMoved_ = true;
                LetGoOnceUnreachable();
            }
            HandOnHeldBack();
        });
        if (over_ != nullptr)
            connect(over_, &QObject::destroyed, this, &KeysAfterAnswer::HandOnHeldBack);
    }

    void BackInTheLoop()
    {
        backInTheLoop_ = true;
        HandOnHeldBack();
    }

    // A key as the window system delivers one: to the window with the focus
    // the focus object decides first whether it takes it (ShortcutOverride),
    // then the application's shortcuts.
    static void HandOn(QWindow& to, QKeyEvent& key)
    {
        if (key.type() == QEvent::KeyPress && &to == QGuiApplication::focusWindow()) {
            QObject* focus = to.focusObject() != nullptr ? to.focusObject() : &to;
            QKeyEvent override(QEvent::ShortcutOverride, key.key(), key.modifiers(), key.nativeScanCode(),
                               key.nativeVirtualKey(), key.nativeModifiers(), key.text(), key.isAutoRepeat(),
                               key.count());
            override.setTimestamp(key.timestamp());
            override.setAccepted(false);
            QCoreApplication::sendEvent(focus, &override);
            if (!override.isAccepted() && qt_sendShortcutOverrideEvent(focus, key.timestamp(), key.key(),
                                                                       key.modifiers(), key.text(),
                                                                       key.isAutoRepeat(), key.count()))
                return;
        }
        QCoreApplication::sendEvent(&to, &key);
    }

    void HandOnHeldBack()
    {
        // Once the caller is back in the event loop and the focus has left
        // the dialog (to the window it stood over, as a rule).
        if (!holding_ || !backInTheLoop_)
            return;
        QWindow* focus = QGuiApplication::focusWindow();
        if (focus != nullptr && focus == dialog_.windowHandle())
            return;
        if (focus == nullptr && focusComing_ && over_ != nullptr && over_->isVisible())
            return;
        // Sent in their order; a key that raises a box of its own leaves
        // the rest to follow once that box is answered.
        holding_ = false;
        std::vector<std::pair<QPointer<QWindow>, std::unique_ptr<QKeyEvent>>> keys;
        keys.swap(heldBack_);
        const QPointer<KeysAfterAnswer> alive = this;
        for (auto& [to, key] : keys)
            if (to != nullptr)
                HandOn(*to, *key);
        if (!alive)
            return;
        handedOn_ = true;
        LetGoOnceUnreachable();
    }

    void LetGoOnceUnreachable()
    {
        if (keeps_ && handedOn_ && (focusMoved_ || over_ == nullptr))
            dialog_.deleteLater();
    }

    QDialog& dialog_;
    QPointer<QWidget> over_;
    std::set<quint32> down_;  // keys whose last event in the dialog was a press
    quint64 lastInputAt_ = 0;  // server time of the dialog's last key or click before the answer
    std::vector<std::pair<QPointer<QWindow>, std::unique_ptr<QKeyEvent>>> heldBack_;
    bool answered_ = false;
    bool returned_ = false;
    bool backInTheLoop_ = false;
    bool holding_ = false;
    bool handedOn_ = false;
    bool focusMoved_ = false;
    bool focusComing_ = false;  // the X focus was put on the window it stood over
    bool keeps_ = false;
};

// A dialog that tells its keys' watch as it leaves the screen.
template <class Dialog>
class HandsFocusBack final : public Dialog {
public:
    using Dialog::Dialog;
    QPointer<KeysAfterAnswer> keys;

    void setVisible(bool visible) override
    {
        if (!visible && this->isVisible() && keys != nullptr)
            keys->Leaving();
        Dialog::setVisible(visible);
    }
};

// A dialog on the heap, watched: the window it stands over may be freed
// while it waits for its answer (by a timer or a worker's end), and takes
// the dialog with it.
template <class Dialog>
class Watched {
public:
    template <class... Args>
    explicit Watched(Args&&... args)
    {
        auto* dialog = new HandsFocusBack<Dialog>(std::forward<Args>(args)...);
        dialog_ = dialog;
        keys_ = dialog->keys = new KeysAfterAnswer(*dialog_, dialog_->parentWidget());
    }
    // The keys that reach it after its answer are handed on (see
    // KeysAfterAnswer), which then lets it go. Not the print dialog's,
    // which refers to a printer that goes with the caller.
    ~Watched()
    {
        if constexpr (!std::is_base_of_v<QPrintDialog, Dialog>)
            if (keys_ != nullptr && keys_->KeepsDialog())
                return;
        delete dialog_.data();
    }
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;
    Dialog* operator->() const { return dialog_.data(); }
    Dialog& operator*() const { return *dialog_; }
    // Whether it still lives.
    explicit operator bool() const { return !dialog_.isNull(); }
    // Runs it; rejected when it was freed meanwhile. The focus then goes
    // back to the window it stood over.
    int Exec() const
    {
        if (!dialog_)
            return QDialog::Rejected;
        const QPointer<QWidget> over = dialog_->parentWidget();
        const int result = dialog_->exec();
        GiveFocusBack(over);
        if (keys_ != nullptr)
            keys_->Returned();
        return result;
    }

private:
    QPointer<Dialog> dialog_;
    QPointer<KeysAfterAnswer> keys_;
};

// A box is in front of the window that raised it and modal: it stays on top
// as well when that window or any other shown window of the program does,
// or it would open behind them. It answers only to keys pressed while it
// stands.
void KeepInFront(QDialog& dialog)
{
    new HeldKeysGuard(dialog, HeldKeysGuard::Taken);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (AnyOtherWindowOnTop(&dialog))
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

// The buttons of a message box type, in the order they appear.
std::vector<int> ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

QMessageBox::StandardButton QtButton(int id)
{
    switch (id) {
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::Ok;
    }
}

QMessageBox::Icon QtIcon(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// "Tee files (*.tee)|*.TEE|All files|*.*" -> Qt name filters. Patterns are
// offered in both cases because the file system here tells them apart.
QStringList QtNameFilters(const std::string& filter)
{
    QStringList parts = Q(filter).split('|');
    QStringList result;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            for (const QString& v : {t, t.toLower(), t.toUpper()})
                if (!patterns.contains(v))
                    patterns << v;
        }
        result << parts[i] + " (" + patterns.join(' ') + ")";
    }
    return result;
}

FileDialogResult RunFileDialog(const FileDialogRequest& r, bool save)
{
    const Watched<QFileDialog> dialog(DialogParent(r.owner), Q(r.title));
    KeepInFront(*dialog);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save || !(r.options & OFN_FILEMUSTEXIST) ? QFileDialog::AnyFile
                                                                 : QFileDialog::ExistingFile);
    if (save && !(r.options & OFN_OVERWRITEPROMPT))
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = QtNameFilters(r.filter);
    if (!filters.isEmpty()) {
        dialog->setNameFilters(filters);
        const int index = r.filterIndex >= 1 && r.filterIndex <= filters.size() ? r.filterIndex : 1;
        dialog->selectNameFilter(filters[index - 1]);
    }
    if (!r.defaultExt.empty())
        dialog->setDefaultSuffix(Q(r.defaultExt));
    QString dir = Q(r.initialDir);
    dir.replace('\\', '/');
    if (!dir.isEmpty())
        dialog->setDirectory(dir);
    // A proposed name such as "*.tee" is a pattern, not a file to select.
    const QString proposed = Q(r.fileName).replace('\\', '/');
    if (!proposed.isEmpty() && !proposed.contains('*') && !proposed.contains('?'))
        dialog->selectFile(proposed);

    FileDialogResult result;
    result.fileName = r.fileName;
    result.filterIndex = r.filterIndex;
    if (dialog.Exec() != QDialog::Accepted || !dialog || dialog->selectedFiles().isEmpty())
        return result;
    result.accepted = true;
    result.fileName = dialog->selectedFiles().front().toStdString();
    const int chosen = static_cast<int>(filters.indexOf(dialog->selectedNameFilter()));
    if (chosen >= 0)
        result.filterIndex = chosen + 1;
    return result;
}

// The width a box needs so that the window manager shows its caption whole:
// the caption in the title font, and room for the frame's icon and its
// minimise, maximise and close buttons, each about a title line square.
int CaptionWidth(const QString& caption)
{
    const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    constexpr int kMinimumWidth = 200;
    return std::max(kMinimumWidth, title.horizontalAdvance(caption) + 6 * title.height());
}

int RunMessageBox(const DialogRequest& r)
{
    const Watched<QMessageBox> box(QtIcon(r.type), Q(r.caption), Q(r.text), QMessageBox::NoButton,
                                   DialogParent(r.owner));
    KeepInFront(*box);
    // The box sizes itself to its text: a short text ("Error in value") would
    // leave no room for the caption. A strut below the text and buttons
    // widens the box instead, which its sizing counts as it decides where to
    // wrap the text. (A minimum width on the text's label would be taken for
    // the text's own width: a long text would then be cut, not wrapped.)
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        const QMargins margins = grid->contentsMargins();
        const int strut = CaptionWidth(Q(r.caption)) - margins.left() - margins.right();
        grid->addItem(new QSpacerItem(strut, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    const std::vector<int> ids = ButtonsOf(r.type);
    std::map<QAbstractButton*, int> idOf;
    for (int id : ids)
        idOf[box->addButton(QtButton(id))] = id;
    box->setDefaultButton(QtButton(MessageBoxDefaultButton(r.type)));
    // A system-modal box blocks the whole application and stays above the
    // other windows, so an alert raised while the user is elsewhere is seen.
    if (r.type & (MB_SYSTEMMODAL | MB_TOPMOST | MB_SETFOREGROUND)) {
        box->setWindowModality(Qt::ApplicationModal);
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    box.Exec();
    if (!box)
        return MessageBoxClosedButton(r.type);
    auto it = idOf.find(box->clickedButton());
    if (it != idOf.end())
        return it->second;
    return MessageBoxClosedButton(r.type);
}

// The system's print dialog: the destination and the number of copies. The
// jobs themselves are printed one per copy by the caller, so the dialog's own
// copy count is read and not handed to the printer.
DialogAnswer RunPrintDialog(const DialogRequest& r)
{
    DialogAnswer answer;
    QPrinter printer;
    ApplyPrintTarget(printer, r.print);
    const Watched<QPrintDialog> dialog(&printer, DialogParent(r.owner));
    KeepInFront(*dialog);
    dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    answer.accepted = dialog.Exec() == QDialog::Accepted && dialog;
    if (answer.accepted) {
        answer.copies = std::max(1, printer.copyCount());
        answer.print = PrintTargetOf(printer);
    }
    return answer;
}

class QtDialogResponder : public DialogResponder {
public:
    DialogAnswer Respond(const DialogRequest& r) override
    {
        DialogAnswer answer;
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            // No widgets to show: report the box and take its default answer.
            if (r.kind == DialogKind::MessageBox)
                std::fprintf(stderr, "%s: %s\n", r.caption.c_str(), r.text.c_str());
            answer.button = MessageBoxDefaultButton(r.type);
            answer.file.fileName = r.file.fileName;
            answer.file.filterIndex = r.file.filterIndex;
            return answer;
        }
        switch (r.kind) {
        case DialogKind::MessageBox: answer.button = RunMessageBox(r); break;
        case DialogKind::OpenFile: answer.file = RunFileDialog(r.file, false); break;
        case DialogKind::SaveFile: answer.file = RunFileDialog(r.file, true); break;
        case DialogKind::Print: answer = RunPrintDialog(r); break;
        }
        return answer;
    }
};

bool HaveWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// 0x00BBGGRR <-> Qt colour.
QColor QtColor(DWORD c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

DWORD ColorValue(const QColor& c)
{
    return DWORD(c.red()) | (DWORD(c.green()) << 8) | (DWORD(c.blue()) << 16);
}

// Runs the request through the current responder on the GUI thread; a worker
// thread waits there for the answer. Once the program is ending nobody is
// there to answer: the box is not shown (a message is still written to the
// error output), and it answers as a box closed without a button, as does
// a box a worker waits for when the end begins. The request and the answer
// are shared with the call, which may outlive a caller let go at the end.
DialogAnswer Dispatch(const DialogRequest& request)
{
    auto shared = std::make_shared<std::pair<DialogRequest, DialogAnswer>>(request, DialogAnswer{});
    if (gui::InvokeUnlessEnding([shared] { shared->second = CurrentDialogResponder()->Respond(shared->first); }))
        return shared->second;
    DialogAnswer answer;
    if (request.kind == DialogKind::MessageBox) {
        std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
        answer.button = MessageBoxClosedButton(request.type);
    }
    answer.file.fileName = request.file.fileName;
    answer.file.filterIndex = request.file.filterIndex;
    return answer;
}

}  // namespace

ColorDialogResult DialogResponder::RespondColor(const ColorDialogRequest& request)
{
    ColorDialogResult result;
    result.color = request.color;
    if (!HaveWidgets())
        return result;
    const Watched<QColorDialog> dialog(QtColor(request.color), DialogParent(request.owner));
    KeepInFront(*dialog);
    if (dialog.Exec() == QDialog::Accepted && dialog && dialog->selectedColor().isValid()) {
        result.accepted = true;
        result.color = ColorValue(dialog->selectedColor());
    }
    return result;
}

FontDialogResult DialogResponder::RespondFont(const FontDialogRequest& request)
{
    FontDialogResult result;
    result.font = request.font;
    if (!HaveWidgets())
        return result;
    QFont initial(Q(request.font.name));
    if (request.font.size > 0)
        initial.setPointSize(request.font.size);
    initial.setBold(request.font.bold);
    initial.setItalic(request.font.italic);
    initial.setUnderline(request.font.underline);
    initial.setStrikeOut(request.font.strikeOut);
    const Watched<QFontDialog> dialog(initial, DialogParent(request.owner));
    KeepInFront(*dialog);
    if (dialog.Exec() != QDialog::Accepted || !dialog)
        return result;
    const QFont chosen = dialog->selectedFont();
    result.accepted = true;
    result.font.name = chosen.family().toStdString();
    if (chosen.pointSize() > 0)
        result.font.size = chosen.pointSize();
    result.font.bold = chosen.bold();
    result.font.italic = chosen.italic();
    result.font.underline = chosen.underline();
    result.font.strikeOut = chosen.strikeOut();
    return result;  // the colour is not offered by the chooser: it stays
}

ColorDialogResult ChooseColorW(const ColorDialogRequest& request)
{
    ColorDialogResult result;
    gui::Invoke([&] { result = CurrentDialogResponder()->RespondColor(request); });
    return result;
}

FontDialogResult ChooseFontW(const FontDialogRequest& request)
{
    FontDialogResult result;
    gui::Invoke([&] { result = CurrentDialogResponder()->RespondFont(request); });
    return result;
}

namespace {
MessageBoxCollector* g_collector = nullptr;  // GUI thread only
}

MessageBoxCollector::MessageBoxCollector() : previous_(g_collector)
{
    g_collector = this;
}

MessageBoxCollector::~MessageBoxCollector()
{
    g_collector = previous_;
}

int MessageBoxW(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    constexpr UINT ButtonMask = 0x0000000Fu;
    if (g_collector && (type & ButtonMask) == MB_OK && gui::IsGuiThread()) {
        g_collector->Add(text);
        return IDOK;
    }
    DialogRequest r;
    r.kind = DialogKind::MessageBox;
    r.owner = owner;
    r.text = text;
    r.caption = caption;
    r.type = type;
    return Dispatch(r).button;
}

void ShowMessage(const std::string& text)
{
    MessageBoxW(nullptr, text, ApplicationTitle(), MB_OK);
}

void SetApplicationTitle(const std::string& title)
{
    std::lock_guard lock(g_mutex);
    g_title = title;
}

std::string ApplicationTitle()
{
    std::lock_guard lock(g_mutex);
    return g_title;
}

FileDialogResult GetOpenFileNameW(const FileDialogRequest& request)
{
    DialogRequest r;
    r.kind = DialogKind::OpenFile;
    r.owner = request.owner;
    r.file = request;
    return Dispatch(r).file;
}

FileDialogResult GetSaveFileNameW(const FileDialogRequest& request)
{
    DialogRequest r;
    r.kind = DialogKind::SaveFile;
    r.owner = request.owner;
    r.file = request;
    return Dispatch(r).file;
}

bool PrintDlgW(HWND owner, int* copies)
{
    DialogRequest r;
    r.kind = DialogKind::Print;
    r.owner = owner;
    r.print = ChosenPrintTarget();
    const DialogAnswer answer = Dispatch(r);
    if (!answer.accepted)
        return false;
    if (copies)
        *copies = std::max(1, answer.copies);
    std::lock_guard lock(g_mutex);
    g_printTarget = answer.print;
    return true;
}

PrintTarget ChosenPrintTarget()
{
    std::lock_guard lock(g_mutex);
    return g_printTarget;
}

void ApplyPrintTarget(QPrinter& printer, const PrintTarget& target)
{
    if (!target.outputFile.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(target.outputFile));
    } else if (!target.printerName.empty()) {
        printer.setPrinterName(QString::fromStdString(target.printerName));
    }
}

PrintTarget PrintTargetOf(const QPrinter& printer)
{
    return PrintTargetOf(printer.outputFormat() == QPrinter::PdfFormat, printer.outputFileName().toStdString(),
                         printer.printerName().toStdString());
}

PrintTarget PrintTargetOf(bool pdfFormat, const std::string& outputFile, const std::string& printerName)
{
    PrintTarget target;
    // A file chosen in the dialog is written as a PDF whatever printer the
    // list showed last; the printer name is then empty or meaningless.
    if (pdfFormat || !outputFile.empty())
        target.outputFile = outputFile;
    else
        target.printerName = printerName;
    return target;
}

std::shared_ptr<DialogResponder> SetDialogResponder(std::shared_ptr<DialogResponder> responder)
{
    std::lock_guard lock(g_mutex);
    auto previous = g_responder ? g_responder : InteractiveDialogResponder();
    g_responder = std::move(responder);
    return previous;
}

std::shared_ptr<DialogResponder> CurrentDialogResponder()
{
    {
        std::lock_guard lock(g_mutex);
        if (g_responder)
            return g_responder;
    }
    return InteractiveDialogResponder();
}

std::shared_ptr<DialogResponder> InteractiveDialogResponder()
{
    static const auto responder = std::make_shared<QtDialogResponder>();
    return responder;
}

void RegisterOwnerWidget(HWND owner, QWidget* widget)
{
    if (!owner)
        return;
    std::lock_guard lock(g_mutex);
    g_owners[owner] = widget;
}

void UnregisterOwnerWidget(HWND owner)
{
    std::lock_guard lock(g_mutex);
    g_owners.erase(owner);
}

QWidget* OwnerWidget(HWND owner)
{
    if (!owner)
        return nullptr;
    std::lock_guard lock(g_mutex);
    auto it = g_owners.find(owner);
    return it == g_owners.end() ? nullptr : it->second.data();
}

bool AnyOtherWindowOnTop(const QWidget* except)
{
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w != except && w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint))
            return true;
    return false;
}

int MessageBoxButtonCount(UINT type)
{
    return static_cast<int>(ButtonsOf(type).size());
}

int MessageBoxClosedButton(UINT type)
{
    const std::vector<int> ids = ButtonsOf(type);
    for (int id : ids)
        if (id == IDCANCEL || id == IDNO)
            return id;
    return ids.back();
}

int MessageBoxDefaultButton(UINT type)
{
    const std::vector<int> ids = ButtonsOf(type);
    const std::size_t index = (type & MB_DEFMASK) >> 8;
    return index < ids.size() ? ids[index] : ids.front();
}
