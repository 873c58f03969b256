#pragma once

#include "domain/models/conversation_summary.h"
#include "presentation/theme/app_theme_data.h"

#include <QAbstractButton>

namespace vellora {

class Clock;
class KanbanHoverHint;

// One task on the board: its priority bar, its title (two lines at most), a pin for a pinned
// task and how long ago it was saved. A click asks to open the task, a press of only the
// secondary button asks for its context menu; a bubble with the task's details shows after the
// pointer rests on it. Reads out as a button named by its title, selected while it is the task
// last opened from the board. Keyed "conversationKanbanCard-" + id; recycled rows are bound to
// another task with `setConversation`.
class ConversationKanbanCard final : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr qreal horizontalPadding = 12;
    static constexpr qreal verticalPadding = 10;
    static constexpr qreal barWidth = 4;
    static constexpr qreal barHeight = 26;
    static constexpr qreal cornerRadius = 16;

    ConversationKanbanCard(Clock& clock, QWidget* parent = nullptr);
    ~ConversationKanbanCard() override;

    void setTheme(const AppThemeData& theme);
    void setConversation(const ConversationSummary& conversation, bool isSelected);
    // The saved time is read anew: an idle board's "just now" becomes "1m ago".
    void refreshTime();

    const ConversationSummary& conversation() const { return m_conversation; }
    bool isSelected() const { return m_selected; }
    QString savedText() const;
    KanbanHoverHint& hoverHint() const { return *m_hint; }

    // The card's exact height for a task at a width, as painted.
    static qreal extentFor(const ConversationSummary& conversation, qreal width,
                           const AppThemeData& theme, qint64 nowMs);

signals:
    void contextMenuRequested(const ConversationSummary& conversation,
                              const QPoint& globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Clock& m_clock;
    AppThemeData m_theme;
    ConversationSummary m_conversation;
    bool m_selected = false;
    bool m_hovered = false;
    KanbanHoverHint* m_hint = nullptr;
};

} // namespace vellora
