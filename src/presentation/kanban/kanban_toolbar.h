#pragma once

#include "presentation/kanban/conversation_kanban_view_state.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/surface_shadow.h"

#include <QWidget>

class QAbstractButton;

namespace vellora {

class FlowLayout;
class KanbanOneLineText;
class KanbanSearchField;
class KanbanToolbarLabeledControl;
class KanbanToolbarSegments;
class Panel;

// The board's top panel: the way back, the title and the summary of what is shown, then the
// controls (columns, order, the status filter picker, the search field, the project picker)
// that wrap right-aligned; "Clear search" below them while the field holds text. It shows what
// the board gives it and reports what the user does.
class KanbanToolbar final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int padding = 14;
    static constexpr int titleBlockMaxWidth = 320;
    static constexpr int titleToControls = 12;
    static constexpr int narrowTitleGap = 10;
    static constexpr int controlRowSpacing = 8;
    static constexpr int clearSearchGap = 8;

    // The pickers are made by the board, which keeps their handles.
    KanbanToolbar(QWidget* statusFilterPicker, QWidget* projectPicker, QWidget* parent = nullptr);

    void setSummary(const QString& summary);
    void setModes(ConversationKanbanGroupingMode grouping, ConversationKanbanOrderMode order);
    void setTheme(const AppThemeData& theme);

    KanbanSearchField& searchField() const { return *m_search; }
    QAbstractButton& clearSearchButton() const { return *m_clearSearch; }
    QAbstractButton& backButton() const { return *m_back; }
    KanbanToolbarSegments& columnsGroup() const { return *m_columns; }
    KanbanToolbarSegments& orderGroup() const { return *m_order; }
    QString summary() const;
    // Whether the title and the controls share a row at the current width.
    bool isWide() const { return m_wide; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void backRequested();
    void groupingModeChosen(vellora::ConversationKanbanGroupingMode mode);
    void orderModeChosen(vellora::ConversationKanbanOrderMode mode);
    void queryChanged(const QString& query);
    void clearQueryRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Lays the panel out for `width` (only when `apply`) and returns its height.
    int arrange(int width, bool apply) const;
    void refreshClearSearch();

    Panel* m_panel;
    QWidget* m_titleBlock;
    QAbstractButton* m_back;
    KanbanOneLineText* m_title;
    KanbanOneLineText* m_summary;
    QWidget* m_controls;
    FlowLayout* m_controlsLayout;
    KanbanToolbarSegments* m_columns;
    KanbanToolbarSegments* m_order;
    KanbanSearchField* m_search;
    std::vector<KanbanToolbarLabeledControl*> m_labeled;
    QAbstractButton* m_clearSearch;
    ConversationKanbanGroupingMode m_grouping = ConversationKanbanGroupingMode::status;
    mutable bool m_wide = false;
    // The panel fills the toolbar, which leaves its own shadow no room: the toolbar casts it
    // on the board around it.
    SurfaceShadow m_shadow{this};
};

} // namespace vellora
