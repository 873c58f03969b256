/*
 * Drives the options button of the compact search field, which mirrors and toggles the search
 * service's case-sensitive, whole-word and regular-expression modes. The constructor styles the
 * button, wires its click to openMenu and syncs its look once. After that, the owner must call
 * refresh whenever the service's modes change, since nothing here listens to the service. openMenu
 * builds a fresh menu from the current flags through createMenu, runs it modally and destroys it
 * when it closes. Each entry's triggered signal goes through apply to the matching toggle on the
 * service.
 */
#include "presentation/screens/workspace_search/compact_search_mode_menu_button.h"

#include "application/services/workspace_search_service.h"

#include <QAction>

namespace vellora {

CompactSearchModeMenuButton::CompactSearchModeMenuButton(WorkspaceSearchService& searchService,
                                                         QWidget* parent)
    : SearchToolbarButton(Content::icon, QStringLiteral("tune"), inactiveToolTip, 15, parent)
    , m_searchService(searchService)
{
    setObjectName(key);
    setDense(true);
    setFixedSize(fixedSide, fixedSide);
    setCornerRadius(8);
    connect(this, &QAbstractButton::clicked, this, &CompactSearchModeMenuButton::openMenu);
    // Brings the selected state and tooltip in line with the service before the button is first
    // shown.
    refresh();
}

void CompactSearchModeMenuButton::refresh()
{
    // Any one mode being on is enough to draw the button selected and switch to the active
    // tooltip.
    const bool active = m_searchService.isCaseSensitive() || m_searchService.isWholeWord() ||
                        m_searchService.isRegexMode();
    setSelected(active);
    setToolTipText(active ? activeToolTip : inactiveToolTip);
}

std::unique_ptr<QMenu> CompactSearchModeMenuButton::createMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    menu->setStyleSheet(
        QStringLiteral("QMenu::item { min-height: %1px; padding: 0 16px; }").arg(entryHeight - 8));
    const auto addEntry = [&](const QString& text, CompactSearchModeAction action, bool checked,
                              bool enabled) {
        QAction* entry = menu->addAction(text);
        entry->setCheckable(true);
        entry->setChecked(checked);
        entry->setEnabled(enabled);
        entry->setData(int(action));
        // The action is captured by value, so each entry toggles only its own mode even though the
        // lambda is shared.
        connect(entry, &QAction::triggered, this, [this, action] { apply(action); });
    };
    addEntry(QStringLiteral("Case sensitive"), CompactSearchModeAction::caseSensitive,
             m_searchService.isCaseSensitive(), true);
    addEntry(QStringLiteral("Whole word"), CompactSearchModeAction::wholeWord,
             m_searchService.isWholeWord(), !m_searchService.isRegexMode());
    addEntry(QStringLiteral("Regular expression"), CompactSearchModeAction::regex,
             m_searchService.isRegexMode(), true);
    return menu;
}

void CompactSearchModeMenuButton::openMenu()
{
    const std::unique_ptr<QMenu> menu = createMenu();
    // exec blocks until the menu closes, with the menu opening at the button's bottom-left corner.
    // The unique_ptr then deletes it, and its actions and their connections go with it.
    menu->exec(mapToGlobal(QPoint(0, height())));
}

void CompactSearchModeMenuButton::apply(CompactSearchModeAction action)
{
    // The switch has no default case; it covers all three enum values, so a new mode would need
    // its own case here.
    switch (action) {
    case CompactSearchModeAction::caseSensitive:
        m_searchService.toggleCaseSensitiveMode();
        break;
    case CompactSearchModeAction::wholeWord:
        m_searchService.toggleWholeWordMode();
        break;
    case CompactSearchModeAction::regex:
        m_searchService.toggleRegexMode();
        break;
    }
}

} // namespace vellora
