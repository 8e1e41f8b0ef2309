#include "vcl/DialogKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

#include <map>

#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/VirtualKeys.h"

namespace {

// The time stamp of the last release of each dialog key, wherever in the
// program it went: a repeat's release reaches the window the focus is in,
// and the press that follows it carries the same time.
class DialogKeyReleases : public QObject {
public:
    // None while there is no application.
    static DialogKeyReleases* Instance()
    {
        static QPointer<DialogKeyReleases> instance;
        QCoreApplication* app = QCoreApplication::instance();
        if (!instance && app != nullptr) {
            instance = new DialogKeyReleases(app);
            app->installEventFilter(instance);
        }
        return instance;
    }

    // Whether a release of the key carried this time stamp.
    bool ReleasedAt(int key, quint64 time) const
    {
        const auto it = released_.find(key);
        return it != released_.end() && it->second == time;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape)
                released_[key->key()] = key->timestamp();
        }
        return false;
    }

private:
    explicit DialogKeyReleases(QObject* parent) : QObject(parent) {}
    std::map<int, quint64> released_;  // Qt key -> time stamp of its last release
};

// From the start, so that the releases before the first press are known.
void WatchDialogKeyReleases() { DialogKeyReleases::Instance(); }
Q_COREAPP_STARTUP_FUNCTION(WatchDialogKeyReleases)

TButton* FindButton(const TWinControl& parent, const QWidget* form, WORD key)
{
    for (int i = 0; i < parent.ControlCount(); ++i) {
        TControl* c = parent.Controls(i);
        if (auto* b = dynamic_cast<TButton*>(c)) {
            const QWidget* w = b->Widget();
            if ((key == VK_RETURN ? b->Default() : b->Cancel()) && w->isEnabled() && w->isVisibleTo(form))
                return b;
        } else if (auto* inner = dynamic_cast<TWinControl*>(c)) {
            if (TButton* b = FindButton(*inner, form, key))
                return b;
        }
    }
    return nullptr;
}

}  // namespace

namespace dialog_keys {

WORD DialogKeyOf(const QKeyEvent& event)
{
    if (event.type() != QEvent::KeyPress ||
        (event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return 0;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    default: return 0;
    }
}

bool NewPress(const QKeyEvent& event)
{
    if (event.isAutoRepeat())
        return false;
    // Events made by the program itself carry no time.
    const DialogKeyReleases* releases = DialogKeyReleases::Instance();
    return event.timestamp() == 0 || releases == nullptr || !releases->ReleasedAt(event.key(), event.timestamp());
}

TButton* ButtonFor(const TWinControl& form, WORD key)
{
    if (key != VK_RETURN && key != VK_ESCAPE)
        return nullptr;
    return FindButton(form, form.Widget(), key);
}

bool TakesReturn(const QWidget* focus)
{
    for (const QWidget* w = focus; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget())
        if (qobject_cast<const QPushButton*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
            qobject_cast<const QTextEdit*>(w))
            return true;
    return false;
}

bool PressFormButton(TForm& form, const QKeyEvent& event)
{
    const WORD key = DialogKeyOf(event);
    if (key == 0 || (key == VK_RETURN && TakesReturn(form.Widget()->focusWidget())))
        return false;
    TButton* button = ButtonFor(form, key);
    if (button == nullptr)
        return false;
    if (NewPress(event))
        button->Click();
    return true;
}

}  // namespace dialog_keys
