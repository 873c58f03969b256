#pragma once

#include "core/conversation_status_filter.h"
#include "presentation/kanban/conversation_kanban_view_state.h"
#include "presentation/theme/app_theme_data.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QPainter;

namespace vellora {

class Clock;
class CircularProgressIndicator;
class FlowLayout;
template<typename Painter>
class ValuePaintedWidget;

// The rounded tile with an icon at the top of a board state.
struct KanbanStateIconTile
{
    static constexpr qreal side = 56;
    static constexpr qreal radius = 18;
    static constexpr qreal iconSize = 28;

    QString iconName;
    QColor foreground;
    QColor background;

    void paint(QPainter& painter, const QRectF& box) const;
    bool operator==(const KanbanStateIconTile&) const = default;
};

// A button under a state's text.
struct KanbanStateAction
{
    enum class Kind
    {
        allProjects,
        allStatuses,
        clearSearch,
    };

    Kind kind;
    QString label;
    QString iconName;
    QString key;
    bool operator==(const KanbanStateAction&) const = default;
};

// What one of the board's states shows in place of the columns.
struct KanbanBoardStateContent
{
    QString key{};
    bool loading = false;
    KanbanStateIconTile tile{};
    QString title{};
    QString body{};
    int maxWidth = 360;
    std::vector<KanbanStateAction> actions{};

    static KanbanBoardStateContent loadingState();
    static KanbanBoardStateContent empty(const AppThemeData& theme,
                                         ConversationKanbanGroupingMode grouping);
    // `projectName` and `offersAllStatuses`: what narrows the scope and can be widened (a
    // project while one is selected, statuses while they are filtered).
    static KanbanBoardStateContent scopeEmpty(const AppThemeData& theme,
                                              const std::optional<QString>& projectName,
                                              const ConversationStatusFilter& filter);
    static KanbanBoardStateContent queryEmpty(const AppThemeData& theme, const QString& query);

    bool operator==(const KanbanBoardStateContent&) const = default;
};

// A board state, centred: a spinner alone while loading, else the tile, the title, the body and
// the state's buttons. Its texts are shown as given (a query or a project name is plain text).
class KanbanBoardStateView final : public QWidget
{
    Q_OBJECT

public:
    KanbanBoardStateView(Clock& clock, QWidget* parent = nullptr);

    const KanbanBoardStateContent& content() const { return m_content; }
    void setContent(KanbanBoardStateContent content);
    void setTheme(const AppThemeData& theme);
    QString title() const;
    QString body() const;

signals:
    void actionTriggered(vellora::KanbanStateAction::Kind kind);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildActions();
    void placeColumn();

    KanbanBoardStateContent m_content;
    AppThemeData m_theme;
    CircularProgressIndicator* m_spinner;
    QWidget* m_column;
    ValuePaintedWidget<KanbanStateIconTile>* m_tile;
    QLabel* m_title;
    QLabel* m_body;
    QWidget* m_actions;
    FlowLayout* m_actionsLayout;
};

} // namespace vellora
