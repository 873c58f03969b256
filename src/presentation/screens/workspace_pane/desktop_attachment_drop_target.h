#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QDropEvent;
class QMimeData;

namespace vellora {

enum class AttachmentDropSurface;

// Watches files dragged from the operating system over its child. It asks where a global point
// would drop (a surface or none), reports the surface under the drag whenever it changes, and
// hands on the local file paths of a drop onto a surface. Remote links and text are ignored.
class DesktopAttachmentDropTarget final : public QWidget
{
    Q_OBJECT

public:
    static inline const QString key = QStringLiteral("workspaceAttachmentDropTarget");

    struct Callbacks
    {
        std::function<std::optional<AttachmentDropSurface>(const QPoint& global)> resolveSurface;
        std::function<void(std::optional<AttachmentDropSurface>)> onHoveredSurfaceChanged;
        std::function<void(const QStringList& paths)> onDropPaths;
    };

    DesktopAttachmentDropTarget(QWidget* child, Callbacks callbacks, QWidget* parent = nullptr);

    // A descendant that takes drops itself (a text field): file drags over it come here.
    void interceptFileDrags(QWidget* descendant);

    std::optional<AttachmentDropSurface> hoveredSurface() const { return m_hoveredSurface; }

    // The local file paths a drop carries, empty ones left out.
    static QStringList localFilePaths(const QMimeData& mime);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Handles a drag event delivered to `receiver` (this target or an intercepted descendant).
    bool handleDragEvent(QWidget* receiver, QEvent* event);
    void setHovered(std::optional<AttachmentDropSurface> surface);

    Callbacks m_callbacks;
    std::optional<AttachmentDropSurface> m_hoveredSurface;
};

} // namespace vellora
