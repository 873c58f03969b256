#pragma once

#include "presentation/widgets/text_match_highlight.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace vellora {

struct ConversationTileLayoutMetrics;

// Everything a task tile shows, resolved from the task's record, its summary (when it has come)
// and the list's settings.
struct ConversationTileContent
{
    QString id;
    QString status;
    // A running task that still has open prompts carries a dot of the open colour in its own.
    bool showsOpenIndicator = false;
    QString title;
    QList<TextMatchHighlight> titleHighlights;
    // Descriptions shown: the title is bold.
    bool showDescriptions = false;
    QString ageLabel;
    bool pinned = false;
    // Normalised to 1..5; shown when the metrics say so.
    int priority = 3;
    bool showsPreview = false;
    // The normalised preview; empty until the summary has come (the box keeps its height).
    QString preview;
    QList<TextMatchHighlight> previewHighlights;
    std::optional<QString> conflictLabel;
    // Set when the tile names its project (the list spans every project).
    std::optional<QString> projectName;
    int openDialogCount = 0;

    // "3 open" while there are open prompts.
    std::optional<QString> openBadgeLabel() const;

    bool operator==(const ConversationTileContent&) const = default;
};

// Where every piece of a task tile stands, in the tile's coordinates, by the numbers the task
// list measures with: the tile is exactly `height` tall, `tileExtentFor` of its record.
struct ConversationTileLayout
{
    QRectF statusDot;
    QRectF title;
    // The title wraps because a match would hide behind its ellipsis.
    bool titleUnfolded = false;
    QRectF age;
    QRectF pin;
    QRectF priority;
    QRectF preview;
    QRectF conflictChip;
    QRectF conflictIcon;
    QRectF conflictLabel;
    // The project row, and the badges within it (they may reach past its right edge, where the
    // row cuts them off).
    QRectF projectRow;
    QRectF projectBadge;
    QRectF openBadge;
    qreal height = 0;

    static ConversationTileLayout of(const ConversationTileLayoutMetrics& metrics,
                                     const ConversationTileContent& content, qreal width);

    bool operator==(const ConversationTileLayout&) const = default;
};

} // namespace vellora
