#pragma once

#include "presentation/screens/workspace_search/search_toolbar_button.h"

#include <QMenu>

#include <memory>

namespace vellora {

class WorkspaceSearchService;

// The three modes, in the order of the compact options menu.
enum class CompactSearchModeAction
{
    caseSensitive,
    wholeWord,
    regex,
};

// The options button of the compact search field ("workspaceSearchCompactModeMenu"): a tune
// icon in an 8 px rounded frame, selected-looking with "Search options (active)" while any mode
// is on. A press opens a menu of the three modes as checkable entries, built from the service's
// flags each time it opens ("Whole word" disabled in regular-expression mode); choosing one
// toggles that mode.
class CompactSearchModeMenuButton final : public SearchToolbarButton
{
    Q_OBJECT

public:
    static inline const QString key = QStringLiteral("workspaceSearchCompactModeMenu");
    static inline const QString inactiveToolTip = QStringLiteral("Search options");
    static inline const QString activeToolTip = QStringLiteral("Search options (active)");
    static constexpr int entryHeight = 48;

    explicit CompactSearchModeMenuButton(WorkspaceSearchService& searchService,
                                         QWidget* parent = nullptr);

    // Follows the service's modes.
    void refresh();
    // The menu as it opens now; its entries carry their CompactSearchModeAction as data.
    std::unique_ptr<QMenu> createMenu();

private:
    void openMenu();
    void apply(CompactSearchModeAction action);

    WorkspaceSearchService& m_searchService;
};

} // namespace vellora
