/*
 * Answers a screen reader's questions about a painted item by calling the item's describe function
 * afresh each time, so the name, the selection and the actions follow the item's current state;
 * every other text comes from QAccessibleWidget.
 */
#include "presentation/widgets/painted_item_accessible.h"

namespace vellora {

PaintedItemAccessible::PaintedItemAccessible(QWidget* item, QAccessible::Role role,
                                             Describe describe)
    : QAccessibleWidget(item, role)
    , m_describe(describe)
{}

QString PaintedItemAccessible::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Name)
        return m_describe(*widget()).name;
    return QAccessibleWidget::text(kind);
}

QAccessible::State PaintedItemAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // Only an item that reports a selection is marked selectable.
    if (const std::optional<bool> selected = m_describe(*widget()).selected) {
        state.selectable = true;
        state.selected = *selected;
    }
    return state;
}

QStringList PaintedItemAccessible::actionNames() const
{
    if (m_describe(*widget()).hasMenu)
        return {pressAction(), showMenuAction()};
    return {pressAction()};
}

void PaintedItemAccessible::doAction(const QString& name)
{
    const PaintedItemAccessibility item = m_describe(*widget());
    // An action without a callback, or the menu action on an item without a menu, is ignored.
    if (name == pressAction() && item.press)
        item.press();
    else if (name == showMenuAction() && item.hasMenu && item.showMenu)
        item.showMenu();
}

} // namespace vellora
