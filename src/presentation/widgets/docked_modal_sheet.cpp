/*
 * Adds a bottom-docked panel to the dismissible layer and paints a dimmed barrier behind it. The
 * layer filters the panel's mouse events: a left press records the start y, moves set the drag
 * distance, and placePanel shifts the panel down by that distance. A release closes the sheet at
 * closeDragDistance or more, and otherwise snaps the panel back. Subclasses supply panelHeight and
 * call present once their content is built.
 */
#include "presentation/widgets/docked_modal_sheet.h"

#include "presentation/theme/app_theme_data.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace vellora {

DockedModalSheet::DockedModalSheet(QWidget& window, const QString& panelKey,
                                   const QString& accessibleName, const AppThemeData& theme)
    : DismissibleWindowLayer(window)
    , m_panel(new QWidget(this))
{
    setAccessibleName(accessibleName);

    m_panel->setObjectName(panelKey);
    m_panel->setAttribute(Qt::WA_StyledBackground);
    // The rule is keyed by the panel's object name, so only the panel gets the surface colour and
    // the rounded top corners.
    m_panel->setStyleSheet(QStringLiteral("#%1 { background: %2; border-top-left-radius: %3px; "
                                          "border-top-right-radius: %3px; }")
                               .arg(panelKey, QColor::fromRgba(theme.colorScheme.surface).name())
                               .arg(cornerRadius));
    // Presses on the panel stay on it (and may drag it).
    m_panel->installEventFilter(this);
}

DockedModalSheet::~DockedModalSheet() = default;

void DockedModalSheet::present()
{
    placePanel();
    raise();
    show();
    setFocus(Qt::OtherFocusReason);
}

void DockedModalSheet::placePanel()
{
    // At most maxWidth wide and centred; the bottom edge sits on the layer's bottom, pushed down
    // by the drag. Example: a 1000×800 layer with panelHeight 500 gives x 180, y 300, 640×500; a
    // 40 px drag moves y to 340.
    const int width = std::min(this->width(), maxWidth);
    const int height = std::min(this->height(), panelHeight(this->height()));
    m_panel->setGeometry((this->width() - width) / 2, this->height() - height + m_dragDistance,
                         width, height);
}

bool DockedModalSheet::eventFilter(QObject* watched, QEvent* event)
{
    // Every panel event goes to handlePanelMouse, which swallows mouse presses, so no press on the
    // panel reaches the layer's mousePressEvent and closes it.
    if (watched == m_panel)
        return handlePanelMouse(event);
    return DismissibleWindowLayer::eventFilter(watched, event);
}

bool DockedModalSheet::handlePanelMouse(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto& press = static_cast<const QMouseEvent&>(*event);
        if (press.button() == Qt::LeftButton)
            m_dragStartY = press.globalPosition().y();
        // Every press is consumed, but only the left button starts a drag.
        return true;
    }
    case QEvent::MouseMove: {
        // A move with no left press behind it (hover, another button) changes nothing.
        if (!m_dragStartY)
            return true;
        const qreal moved =
            static_cast<const QMouseEvent&>(*event).globalPosition().y() - *m_dragStartY;
        // The panel follows the pointer down, never above its place.
        m_dragDistance = std::max(0, int(moved));
        placePanel();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_dragStartY)
            return true;
        m_dragStartY.reset();
        // The distance is reset before deciding, so a panel that is not closed goes back to its
        // docked place. Example: a release at 79 px snaps back; at 80 px it closes.
        const int distance = std::exchange(m_dragDistance, 0);
        if (distance >= closeDragDistance)
            close();
        else
            placePanel();
        return true;
    }
    case QEvent::MouseButtonDblClick:
        return true;
    default:
        // Events other than mouse events reach the panel as usual.
        return false;
    }
}

void DockedModalSheet::paintEvent(QPaintEvent*)
{
    // The modal barrier: the window dimmed behind the panel.
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 138));
}

} // namespace vellora
