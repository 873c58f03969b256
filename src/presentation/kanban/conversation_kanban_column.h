#pragma once

#include "core/status_color_palette.h"
#include "presentation/kanban/conversation_kanban_column_model.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/exact_extent_list_view.h"
#include "presentation/widgets/surface_shadow.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <set>

namespace vellora {

class Clock;
class ConversationKanbanCardMetrics;

// One column of the board: a header with its accent dot, label and count, a divider and its
// sections as one list of exact-extent rows (headers and cards; only the rows on screen exist
// as widgets), or "No … tasks". It keeps its collapsed groups and its vertical offset and
// reports both, so the board can store them per layout. A press of the secondary button alone
// outside every card opens the menu that expands or collapses all its groups.
class ConversationKanbanColumn final : public QWidget, private ExactExtentListSource
{
    Q_OBJECT

public:
    static constexpr int headerExtent = 50;
    static constexpr qreal cornerRadius = 20;
    static constexpr int listInset = 12;

    struct Inputs
    {
        // Must outlive the column's next `setInputs`.
        const ConversationKanbanColumnData* column = nullptr;
        ConversationKanbanGroupingMode grouping = ConversationKanbanGroupingMode::status;
        ConversationKanbanOrderMode order = ConversationKanbanOrderMode::recentActivity;
        std::optional<QString> selectedConversationId;
        qreal scrollOffset = 0;
        std::set<QString> collapsedGroupIds;
    };

    ConversationKanbanColumn(Clock& clock, const AppThemeData& theme,
                             const StatusColorPalette& statusColors, QWidget* parent = nullptr);
    ~ConversationKanbanColumn() override;

    // A new build of the board: stored ids of groups the column no longer has are dropped
    // unreported, and the stored offset is put back after the frame.
    void setInputs(Inputs inputs);
    // Lets go of the board's data (a state replaces the row); the next `setInputs` starts anew.
    void release();
    void setTheme(const AppThemeData& theme, const StatusColorPalette& statusColors);
    const std::set<QString>& collapsedGroupIds() const { return m_collapsed; }
    ExactExtentListView& list() const { return *m_list; }
    ConversationKanbanColumnModel model() const;

    void collapseAllGroups();
    void expandAllGroups();
    void toggleGroup(const QString& id);
    // Every card on screen reads its saved time anew.
    void refreshTimes();

signals:
    void scrollOffsetChanged(const QString& columnKey, qreal offset);
    void collapsedGroupIdsChanged(const QString& columnKey, const std::set<QString>& ids);
    void conversationSelected(const ConversationSummary& conversation);
    void conversationContextMenuRequested(const ConversationSummary& conversation,
                                          const QPoint& globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    enum RowKind
    {
        headerRow = 0,
        cardRow = 1,
    };

    // ExactExtentListSource
    int childCount() const override;
    qreal childExtent(int index, qreal width) const override;
    int childKind(int index) const override;
    std::unique_ptr<QWidget> createRow(int kind) override;
    void bindRow(QWidget& row, int index) override;

    void rebuildRows();
    void applyCollapsed(const std::set<QString>& ids);
    void scheduleScrollRestore();
    void showBulkMenu(const QPoint& globalPosition, const ConversationKanbanBulkMenuConfig& config);
    quint32 columnAccent() const;
    quint32 sectionAccent(const QString& sectionKey) const;

    Clock& m_clock;
    AppThemeData m_theme;
    std::shared_ptr<const ConversationKanbanCardMetrics> m_cardMetrics;
    StatusColorPalette m_statusColors;
    Inputs m_inputs;
    std::set<QString> m_collapsed;
    std::vector<ConversationKanbanColumnRow> m_rows;
    ExactExtentListView* m_list = nullptr;
    bool m_restoringScroll = false;
    // The panel shadow, in the board's gaps around the column.
    SurfaceShadow m_shadow{this};
};

} // namespace vellora
