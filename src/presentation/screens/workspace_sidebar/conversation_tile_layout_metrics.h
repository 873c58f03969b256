#pragma once

#include "presentation/theme/app_typography.h"
#include "presentation/widgets/text_match_highlight.h"

#include <QList>
#include <QString>

namespace vellora {

class Clock;
class WorkspaceQuickSearchService;
struct AppThemeData;
struct ConversationListOrderRecord;

// Whether a task tile shows its preview box: descriptions are shown and the preview text is not
// empty once normalised. The second form takes a text that is normalised already.
bool conversationHasVisiblePreview(const QString& previewText, bool showDescriptions);
bool conversationHasVisiblePreviewText(const QString& normalizedPreview, bool showDescriptions);

// The numbers every task tile is laid out by. The task list sizes and scrolls by
// `tileExtentFor` before any tile exists, and a tile places its pieces by the same numbers
// (`ConversationTileLayout`), so a built tile is exactly as tall as it was measured. Made
// afresh with every build of the list, so a change of theme, text scale or the priority-number
// switch counts at once.
struct ConversationTileLayoutMetrics
{
    // Inside the tile's 1 px outline, which counts at the top and bottom only: the left inset
    // holds the outline on that side, the right inset on the other.
    static constexpr qreal outlineWidth = 1;
    static constexpr qreal leftInset = 10;
    static constexpr qreal topInset = 8;
    static constexpr qreal rightInset = 8;
    static constexpr qreal bottomInset = 8;
    static constexpr qreal cornerRadius = 14;

    // The title row: status dot, gap, title, activity (age, pin, priority).
    static constexpr qreal statusDotSize = 10;
    static constexpr qreal openIndicatorSize = 4;
    static constexpr qreal statusDotGap = 8;
    static constexpr qreal activityGap = 6;
    static constexpr qreal pinSize = 14;
    // The priority number stands this much above its place in the row.
    static constexpr qreal priorityLift = 1;

    static constexpr qreal previewGap = 2;
    static constexpr int previewMaxLines = 2;

    static constexpr qreal conflictChipGap = 6;
    static constexpr qreal conflictChipHeight = 22;
    static constexpr qreal conflictChipPadding = 8;
    static constexpr qreal conflictChipIconSize = 13;
    static constexpr qreal conflictChipIconGap = 5;

    static constexpr qreal projectRowGap = 8;
    static constexpr qreal projectRowHeight = 28;
    static constexpr qreal projectBadgeGap = 6;

    // The texts the activity row's height allows for.
    static inline const QString tallestAgeLabel = QStringLiteral("just now");
    static inline const QString tallestPriorityLabel = QStringLiteral("5");

    bool showPriorityNumbers = true;
    qreal textScale = 1.0;
    // Ages count to this clock's time; none: to the wall clock.
    const Clock* clock = nullptr;
    // Title-small; its weight is set per tile (`titleStyleFor`).
    AppTextStyle titleStyle;
    AppTextStyle previewStyle;
    AppTextStyle activityStyle;
    AppTextStyle priorityStyle;
    AppTextStyle conflictChipStyle;
    AppTextStyle badgeStyle;

    static ConversationTileLayoutMetrics fromTheme(const AppThemeData& theme,
                                                   bool showPriorityNumbers, const Clock* clock,
                                                   qreal textScale = 1.0);

    // Bold while descriptions are shown, regular otherwise.
    AppTextStyle titleStyleFor(bool showDescriptions) const;
    // Two lines of the preview style; needs no layout.
    qreal previewHeight() const;

    qint64 nowMs() const;
    // The relative time of the task's last activity ("just now", "5m", "3h", "2d", "1w").
    QString ageLabel(const ConversationListOrderRecord& record) const;
    static QString priorityLabel(int priority);

    qreal activityRowWidth(const QString& ageLabel, bool pinned, int priority) const;
    qreal activityRowHeight() const;
    // What the title keeps of a tile `width` wide beside an activity row `activityWidth` wide.
    static qreal titleWidth(qreal width, qreal activityWidth);
    // Whether a match in the title would hide behind its ellipsis at `titleWidth`: the title
    // then wraps onto as many lines as it needs.
    bool titleUnfolds(const QString& title, const QList<TextMatchHighlight>& highlights,
                      bool showDescriptions, qreal titleWidth) const;
    qreal titleHeight(const QString& title, const QList<TextMatchHighlight>& highlights,
                      bool showDescriptions, qreal titleWidth) const;
    qreal titleRowHeight(const QString& title, const QList<TextMatchHighlight>& highlights,
                         bool showDescriptions, qreal titleWidth) const;

    // The height of the tile of `record` `width` wide, with the find bar's matches in its title.
    qreal tileExtentFor(const ConversationListOrderRecord& record,
                        const WorkspaceQuickSearchService& quickSearch, bool showDescriptions,
                        bool showProjectBadge, qreal width) const;
    qreal tileExtentFor(const ConversationListOrderRecord& record,
                        const QList<TextMatchHighlight>& titleHighlights, bool showDescriptions,
                        bool showProjectBadge, qreal width) const;

    bool operator==(const ConversationTileLayoutMetrics&) const = default;
};

} // namespace vellora
