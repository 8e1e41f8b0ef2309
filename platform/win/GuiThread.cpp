#include "win/GuiThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace gui {

bool IsGuiThread()
{
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void Invoke(const std::function<void()>& f)
{
    if (IsGuiThread() || !QCoreApplication::instance()) {
        f();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&f] { f(); }, Qt::BlockingQueuedConnection);
}

void Post(std::function<void()> f)
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, std::move(f), Qt::QueuedConnection);
}

}  // namespace gui
