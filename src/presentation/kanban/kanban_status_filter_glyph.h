#pragma once

#include "core/conversation_status_filter.h"

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace vellora {

class StatusColorResolver;
struct AppThemeData;

// The board's picture of its status filter, in a square 1.5 times its size: with every status
// selected three overlapping dots (DRAFT, OPEN, DONE), else a filter icon with a marker dot
// beyond its top-right corner.
struct KanbanStatusFilterGlyph
{
    static inline const QString allKey = QStringLiteral("conversation-status-filter-glyph-all");
    static inline const QString filteredKey =
        QStringLiteral("conversation-status-filter-glyph-filtered");

    struct Dot
    {
        QColor color;
        QRectF box;
        bool operator==(const Dot&) const = default;
    };

    bool showsAllStatuses = true;
    qreal size = 11;
    QColor draftColor;
    QColor openColor;
    QColor doneColor;
    QColor filterColor;
    QColor markerColor;
    QColor markerBorderColor;

    static KanbanStatusFilterGlyph of(const ConversationStatusFilter& filter, qreal size,
                                      const AppThemeData& theme, const StatusColorResolver& colors);

    qreal extent() const { return 1.5 * size; }
    const QString& key() const { return showsAllStatuses ? allKey : filteredKey; }
    // In the square at `origin`, in painting order: the three status dots.
    std::array<Dot, 3> statusDots(const QPointF& origin) const;
    // The filtered form's marker, beyond the square's top-right corner.
    QRectF markerBox(const QPointF& origin) const;
    qreal filterIconSize() const { return 1.45 * size; }
    // Centred in `box`; the marker may reach beyond it.
    void paint(QPainter& painter, const QRectF& box) const;

    bool operator==(const KanbanStatusFilterGlyph&) const = default;
};

} // namespace vellora
