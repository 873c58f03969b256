#pragma once

#include "domain/models/conversation_summary.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/clock_animation.h"
#include "presentation/widgets/surface_shadow.h"

#include <QAbstractButton>
#include <QFont>
#include <QHash>

#include <memory>
#include <vector>

namespace vellora {

class Clock;
class KanbanHoverHint;
class LaidOutText;
struct PaintedItemAccessibility;

// The fonts and numbers a card is drawn with in a theme, and the card's height for a task,
// kept per title, pin, saved-time text and width: a board rebuilt for every keystroke measures
// only the cards it has not measured before.
class ConversationKanbanCardMetrics
{
public:
    explicit ConversationKanbanCardMetrics(const AppThemeData& theme);

    const AppThemeData& theme() const { return m_theme; }
    const QFont& titleFont() const { return m_titleFont; }
    qreal titleLineHeight() const { return m_titleLineHeight; }
    const QFont& savedFont() const { return m_savedFont; }

    // The title's width on a card `width` wide showing `saved`.
    qreal titleWidth(const ConversationSummary& task, qreal width, const QString& saved) const;
    LaidOutText titleLayout(const ConversationSummary& task, qreal width, const QString& saved,
                            int maxLines) const;
    // The card's exact height, as painted.
    qreal extentFor(const ConversationSummary& task, qreal width, qint64 nowMs) const;

private:
    AppThemeData m_theme;
    QFont m_titleFont;
    qreal m_titleLineHeight = 0;
    QFont m_savedFont;
    mutable QHash<QString, qreal> m_savedWidths;
    mutable QHash<QString, qreal> m_extents;
};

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

    // Shared by the cards of a board; a new theme brings new metrics.
    void setMetrics(std::shared_ptr<const ConversationKanbanCardMetrics> metrics);
    // The surface's fill and outline, blended between hover and selection looks.
    struct Look
    {
        quint32 fill = 0;
        quint32 outline = 0;
        std::vector<AppShadow> shadows;
        static Look lerp(const Look& a, const Look& b, double t);
        bool operator==(const Look&) const = default;
    };
    Look shownLook() const;
    void setConversation(const ConversationSummary& conversation, bool isSelected);
    // The saved time is read anew: an idle board's "just now" becomes "1m ago".
    void refreshTime();

    const ConversationSummary& conversation() const { return m_conversation; }
    bool isSelected() const { return m_selected; }
    // What a screen reader reads of the card; pressing it opens the task, as a click does.
    PaintedItemAccessibility accessibility();
    QString savedText() const;
    KanbanHoverHint& hoverHint() const { return *m_hint; }

signals:
    void contextMenuRequested(const ConversationSummary& conversation,
                              const QPoint& globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Look targetLook() const;
    // A change of hover or selection on the same task moves the look over 160 ms.
    void updateLook(bool animate);

    Clock& m_clock;
    std::shared_ptr<const ConversationKanbanCardMetrics> m_metrics;
    ConversationSummary m_conversation;
    bool m_selected = false;
    bool m_hovered = false;
    KanbanHoverHint* m_hint = nullptr;
    AnimatedLook<Look> m_look;
    // The look's one shadow, in the column's room around the card.
    SurfaceShadow m_shadow{this};
};

} // namespace vellora
