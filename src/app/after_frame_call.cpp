#include "after_frame_call.h"

#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

namespace vellora {

namespace {

// Waits for the page's first Show, then hands the call to the event loop and goes away.
class FirstShowWait final : public QObject
{
public:
    FirstShowWait(QWidget& page, QObject& context, std::function<void()> call)
        : QObject(&context)
        , m_call(std::move(call))
    {
        page.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(parent(), std::move(m_call), Qt::QueuedConnection);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_call;
};

} // namespace

void callAfterFrame(QWidget& page, QObject& context, std::function<void()> call)
{
    if (page.isVisible()) {
        // Queued behind the paint the page has asked for.
        QMetaObject::invokeMethod(&context, std::move(call), Qt::QueuedConnection);
        return;
    }
    new FirstShowWait(page, context, std::move(call));
}

} // namespace vellora
