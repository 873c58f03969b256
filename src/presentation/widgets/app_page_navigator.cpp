/*
 * Keeps a stack of pages over the frame in a stacked layout that keeps every page visible. Each
 * Entry ties a page to the widget that had focus before the push and to the promise whose future
 * push() returns. maybePop, popAll, the destructor and a page's own destruction all end in
 * removeEntry. removeEntry detaches the page, restores focus, finishes the promise and emits
 * depthChanged. A filter on the frame keeps the navigator the frame's size.
 */
#include "presentation/widgets/app_page_navigator.h"

#include <QEvent>
#include <QPromise>
#include <QStackedLayout>

namespace vellora {

struct AppPageNavigator::Entry
{
    // QPointer fields turn null if the widget is deleted elsewhere, so stale pages and focus
    // targets are detected.
    QPointer<QWidget> page;
    QPointer<QWidget> previousFocus;
    QPromise<QVariant> promise;
};

AppPageNavigator::AppPageNavigator(QWidget& frame)
    : QWidget(&frame)
{
    setObjectName(QStringLiteral("appPageNavigator"));
    auto* layout = new QStackedLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setStackingMode(QStackedLayout::StackAll);
    setGeometry(frame.rect());
    frame.installEventFilter(this);
    hide();
}

AppPageNavigator::~AppPageNavigator()
{
    popAll();
}

AppPageNavigator* AppPageNavigator::of(const QObject* context)
{
    // Walks from `context` up through its ancestors and returns the first navigator that is a
    // direct child, so the nearest frame wins.
    for (const QObject* object = context; object; object = object->parent()) {
        if (auto* navigator =
                object->findChild<AppPageNavigator*>(QString(), Qt::FindDirectChildrenOnly))
            return navigator;
    }
    return nullptr;
}

QFuture<QVariant> AppPageNavigator::push(QWidget* page)
{
    auto entry = std::make_unique<Entry>();
    entry->page = page;
    // Read before the page takes focus below, so it names the widget to return to.
    entry->previousFocus = window()->focusWidget();
    entry->promise.start();
    QFuture<QVariant> future = entry->promise.future();
    m_entries.push_back(std::move(entry));
    connect(page, &QObject::destroyed, this, &AppPageNavigator::onPageDestroyed);
    auto* stack = static_cast<QStackedLayout*>(layout());
    stack->addWidget(page);
    stack->setCurrentWidget(page);
    // The frame may have been resized while hidden, which sends no resize event yet.
    setGeometry(parentWidget()->rect());
    show();
    page->show();
    page->setFocus(Qt::OtherFocusReason);
    emit depthChanged(depth());
    return future;
}

bool AppPageNavigator::maybePop(QWidget* page, const QVariant& result)
{
    // Short-circuits: close() is called only on the top page. A refused close event leaves the
    // stack unchanged and returns false.
    if (m_entries.empty() || m_entries.back()->page != page || !page->close())
        return false;
    removeEntry(m_entries.size() - 1, result);
    return true;
}

void AppPageNavigator::popAll()
{
    while (!m_entries.empty())
        removeEntry(m_entries.size() - 1, {});
}

QWidget* AppPageNavigator::topPage() const
{
    return m_entries.empty() ? nullptr : m_entries.back()->page.data();
}

bool AppPageNavigator::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void AppPageNavigator::removeEntry(std::size_t index, const QVariant& result)
{
    // Moved out before the erase so the page, focus target and promise outlive their slot in the
    // vector.
    std::unique_ptr<Entry> entry = std::move(m_entries[index]);
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
    if (entry->page) {
        // Disconnected first, so the destroyed signal from deleteLater does not re-enter
        // removeEntry for an entry already removed.
        disconnect(entry->page, &QObject::destroyed, this, &AppPageNavigator::onPageDestroyed);
        layout()->removeWidget(entry->page);
        entry->page->hide();
        // Later: the pop may come from inside one of the page's own event handlers.
        entry->page->deleteLater();
    }
    if (m_entries.empty())
        hide();
    else if (QWidget* top = topPage())
        static_cast<QStackedLayout*>(layout())->setCurrentWidget(top);
    if (entry->previousFocus)
        entry->previousFocus->setFocus(Qt::OtherFocusReason);
    // popAll and page destruction pass an empty QVariant, so those futures finish with an invalid
    // value.
    entry->promise.addResult(result);
    entry->promise.finish();
    emit depthChanged(depth());
}

void AppPageNavigator::onPageDestroyed(QObject* page)
{
    for (std::size_t index = 0; index < m_entries.size(); ++index) {
        // Also matches an entry whose pointer is already null, so the destroyed page's entry is
        // found whether or not its QPointer has been cleared by now. Only the first match is
        // removed.
        if (m_entries[index]->page.isNull() || m_entries[index]->page == page) {
            removeEntry(index, {});
            return;
        }
    }
}

} // namespace vellora

#include "moc_app_page_navigator.cpp"
