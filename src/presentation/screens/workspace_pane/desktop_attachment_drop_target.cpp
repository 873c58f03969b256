/*
 * Routes file drags from the operating system, over the wrapped child or over any descendant
 * registered through interceptFileDrags, into one handler. Drags that carry no absolute local path
 * are ignored on the target itself, and when filtered from a descendant they are left for it to
 * handle. The handler maps the drag position to a global point, asks resolveSurface which surface
 * lies there, and keeps m_hoveredSurface in step through setHovered, which reports only changes. A
 * drop onto a surface hands its paths to onDropPaths.
 */
#include "presentation/screens/workspace_pane/desktop_attachment_drop_target.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

namespace vellora {

namespace {

// Null mime data counts as carrying no files, and so does mime data whose URLs are all remote or
// relative.
bool carriesLocalFiles(const QMimeData* mime)
{
    return mime && !DesktopAttachmentDropTarget::localFilePaths(*mime).isEmpty();
}

} // namespace

DesktopAttachmentDropTarget::DesktopAttachmentDropTarget(QWidget* child, Callbacks callbacks,
                                                         QWidget* parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
{
    setObjectName(key);
    setAcceptDrops(true);
    // The child fills the target with no margin. A child that takes no drops passes its drag
    // events up to here; one that does needs interceptFileDrags.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

void DesktopAttachmentDropTarget::interceptFileDrags(QWidget* descendant)
{
    // The descendant's events pass through eventFilter before the descendant sees them.
    descendant->installEventFilter(this);
}

QStringList DesktopAttachmentDropTarget::localFilePaths(const QMimeData& mime)
{
    QStringList paths;
    for (const QUrl& url : mime.urls()) {
        if (!url.isLocalFile())
            continue;
        // "file:notes.txt" names no file of the desktop: read relative to the program's own
        // working folder it would attach whatever file happens to be there.
        if (const QString path = url.toLocalFile(); QDir::isAbsolutePath(path))
            paths.append(path);
    }
    return paths;
}

void DesktopAttachmentDropTarget::dragEnterEvent(QDragEnterEvent* event)
{
    handleDragEvent(this, event);
}

void DesktopAttachmentDropTarget::dragMoveEvent(QDragMoveEvent* event)
{
    handleDragEvent(this, event);
}

void DesktopAttachmentDropTarget::dragLeaveEvent(QDragLeaveEvent* event)
{
    handleDragEvent(this, event);
}

void DesktopAttachmentDropTarget::dropEvent(QDropEvent* event)
{
    handleDragEvent(this, event);
}

bool DesktopAttachmentDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // Drags without local files go on to the descendant unchanged, so dropping text into a
        // field keeps working.
        if (!carriesLocalFiles(static_cast<QDropEvent*>(event)->mimeData()))
            return QWidget::eventFilter(watched, event);
        // handleDragEvent returns true for these types, which stops the event before the
        // descendant gets it.
        return handleDragEvent(static_cast<QWidget*>(watched), event);
    case QEvent::DragLeave:
        // The descendant may have its own drag going on; the surface goes either way.
        setHovered(std::nullopt);
        return QWidget::eventFilter(watched, event);
    default:
        return QWidget::eventFilter(watched, event);
    }
}

bool DesktopAttachmentDropTarget::handleDragEvent(QWidget* receiver, QEvent* event)
{
    // DragLeave is handled before the cast below, because only enter, move and drop events are
    // QDropEvents.
    if (event->type() == QEvent::DragLeave) {
        setHovered(std::nullopt);
        return true;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    if (!carriesLocalFiles(drop->mimeData())) {
        drop->ignore();
        return true;
    }
    // The position is in the receiver's coordinates. Mapping through the receiver gives one global
    // point whether the event came to this target or to a descendant.
    const QPoint global = receiver->mapToGlobal(drop->position().toPoint());
    // With no resolveSurface set, every point is off the surfaces: enters are still taken, but
    // moves and drops are refused.
    const std::optional<AttachmentDropSurface> surface =
        m_callbacks.resolveSurface ? m_callbacks.resolveSurface(global) : std::nullopt;
    switch (event->type()) {
    case QEvent::DragEnter:
        // Taken even off the surfaces, so that the moves over this target keep coming.
        setHovered(surface);
        drop->acceptProposedAction();
        return true;
    case QEvent::DragMove:
        setHovered(surface);
        // Accepting only over a surface lets the drag show a refused cursor everywhere else.
        if (surface)
            drop->acceptProposedAction();
        else
            drop->ignore();
        return true;
    case QEvent::Drop: {
        // The hover is cleared before onDropPaths runs, so the drop handler never sees a stale
        // surface.
        setHovered(std::nullopt);
        if (!surface) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        if (m_callbacks.onDropPaths)
            m_callbacks.onDropPaths(localFilePaths(*drop->mimeData()));
        return true;
    }
    default:
        return false;
    }
}

// Equal values report nothing, so the stream of DragMove events over one surface gives a single
// callback. For example, moves over A, A, then nothing report A once and then nullopt once.
void DesktopAttachmentDropTarget::setHovered(std::optional<AttachmentDropSurface> surface)
{
    if (surface == m_hoveredSurface)
        return;
    m_hoveredSurface = surface;
    if (m_callbacks.onHoveredSurfaceChanged)
        m_callbacks.onHoveredSurfaceChanged(surface);
}

} // namespace vellora

#include "moc_desktop_attachment_drop_target.cpp"
