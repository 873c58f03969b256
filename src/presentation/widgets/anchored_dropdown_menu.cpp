#include "anchored_dropdown_menu.h"

#include "anchored_dropdown_geometry.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace vellora {

AnchoredDropdownSurface::AnchoredDropdownSurface(QWidget* window, const QRectF& anchor,
                                                 const QString& label, QWidget* content,
                                                 const QString& surfaceKey, int width,
                                                 int requestedHeight, bool alignEndToAnchor)
    : QWidget(window)
{
    // A transparent layer over the whole window: a click anywhere outside the surface closes it.
    setAttribute(Qt::WA_NoSystemBackground);
    setAccessibleName(label);
    setGeometry(window->rect());
    window->installEventFilter(this);

    m_surface = new QFrame(this);
    m_surface->setObjectName(surfaceKey.isEmpty() ? QStringLiteral("anchoredDropdownSurface")
                                                  : surfaceKey);
    m_surface->setAttribute(Qt::WA_StyledBackground);
    const QPalette colors = window->palette();
    m_surface->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; "
                                            "border-radius: 12px; }")
                                 .arg(m_surface->objectName(), colors.color(QPalette::Base).name(),
                                      colors.color(QPalette::Mid).name()));
    // Presses on the surface (its padding, its border) stay on it.
    m_surface->installEventFilter(this);
    auto* layout = new QVBoxLayout(m_surface);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(content);
    m_surface->setGeometry(anchoredDropdownGeometry(QSizeF(window->size()), anchor, width,
                                                    requestedHeight, alignEndToAnchor)
                               .toAlignedRect());
    raise();
    show();
}

void AnchoredDropdownSurface::close(std::optional<int> result)
{
    if (m_closed)
        return;
    m_closed = true;
    hide();
    emit finished(result);
    deleteLater();
}

void AnchoredDropdownSurface::mousePressEvent(QMouseEvent* event)
{
    // Presses on the surface go to the surface's children; what reaches the layer is outside.
    event->accept();
    close(std::nullopt);
}

void AnchoredDropdownSurface::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool AnchoredDropdownSurface::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        close(std::nullopt);
    if (watched == m_surface && event->type() == QEvent::MouseButtonPress)
        return true;
    return QWidget::eventFilter(watched, event);
}

AnchoredDropdownMenuList::AnchoredDropdownMenuList(const QStringList& labels,
                                                   const QStringList& keys, int width,
                                                   int itemHeight, std::optional<int> initialIndex,
                                                   QList<QKeyCombination> dismissShortcuts)
    : m_dismissShortcuts(std::move(dismissShortcuts))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    outer->addWidget(m_scroll);

    auto* column = new QWidget;
    auto* rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 6, 0, 6);
    rows->setSpacing(0);
    for (int index = 0; index < labels.size(); ++index) {
        auto* row = new QPushButton(labels[index], column);
        row->setObjectName(keys.value(index));
        row->setFlat(true);
        row->setFixedSize(width, itemHeight);
        row->setFocusPolicy(Qt::StrongFocus);
        row->setStyleSheet(QStringLiteral(
            "QPushButton { text-align: left; padding: 0 12px; border: none; border-radius: 0; }"
            "QPushButton:focus, QPushButton:hover { background: palette(midlight); }"));
        row->installEventFilter(this);
        connect(row, &QPushButton::clicked, this, [this, index] { emit chosen(index); });
        rows->addWidget(row);
        m_rows.push_back(row);
    }
    rows->addStretch();
    m_scroll->setWidget(column);

    if (!m_rows.empty()) {
        const int first = initialIndex.value_or(0);
        QTimer::singleShot(0, this, [this, first] { focusRow(first); });
        setFocusProxy(m_rows[size_t(first)]);
    }
}

int AnchoredDropdownMenuList::focusedIndex() const
{
    for (size_t index = 0; index < m_rows.size(); ++index) {
        if (m_rows[index]->hasFocus())
            return int(index);
    }
    return -1;
}

void AnchoredDropdownMenuList::focusRow(int index)
{
    if (index < 0 || index >= int(m_rows.size()))
        return;
    m_rows[size_t(index)]->setFocus(Qt::OtherFocusReason);
}

bool AnchoredDropdownMenuList::eventFilter(QObject* watched, QEvent* event)
{
    const auto row = std::find(m_rows.begin(), m_rows.end(), watched);
    if (row == m_rows.end())
        return QWidget::eventFilter(watched, event);
    const int index = int(row - m_rows.begin());

    if (event->type() == QEvent::FocusIn) {
        // After the frame, with no animation: the focused row stands in the middle of the list.
        QPointer<QWidget> focused = *row;
        QTimer::singleShot(0, this, [this, focused] {
            if (!focused)
                return;
            QScrollBar* bar = m_scroll->verticalScrollBar();
            bar->setValue(focused->y() + focused->height() / 2 -
                          m_scroll->viewport()->height() / 2);
        });
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Down:
            focusRow(index + 1);
            return true;
        case Qt::Key_Up:
            focusRow(index - 1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            emit chosen(index);
            return true;
        case Qt::Key_Escape:
            emit dismissed();
            return true;
        default:
            break;
        }
        if (m_dismissShortcuts.contains(key->keyCombination())) {
            emit dismissed();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

AnchoredDropdownSurface* showAnchoredDropdownIndexMenu(QWidget* context, const QRectF& anchor,
                                                       const QString& label,
                                                       const QStringList& labels,
                                                       const QStringList& keys,
                                                       std::optional<int> initialIndex,
                                                       const AnchoredDropdownOptions& options)
{
    auto* list = new AnchoredDropdownMenuList(labels, keys, options.menuWidth, options.itemHeight,
                                              initialIndex, options.dismissShortcutActivators);
    auto* surface = new AnchoredDropdownSurface(
        context->window(), anchor, label, list, options.menuKey, options.menuWidth,
        int(labels.size()) * options.itemHeight + 12, options.alignEndToAnchor);
    QObject::connect(list, &AnchoredDropdownMenuList::chosen, surface,
                     [surface](int index) { surface->close(index); });
    QObject::connect(list, &AnchoredDropdownMenuList::dismissed, surface,
                     [surface] { surface->close(std::nullopt); });
    return surface;
}

} // namespace vellora
