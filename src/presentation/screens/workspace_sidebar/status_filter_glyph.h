#pragma once

#include "core/conversation_status_filter.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <array>

class QPainter;

namespace vellora {

class StatusColorResolver;
struct AppThemeData;

// The picker's picture of the filter, in a square 1.4 times its size: with every status
// selected a ring of five arcs in the statuses' colours, else a funnel with a badge.
struct ConversationStatusFilterGlyph
{
    static inline const QString allKey = QStringLiteral("conversation-status-filter-glyph-all");
    static inline const QString filteredKey =
        QStringLiteral("conversation-status-filter-glyph-filtered");

    bool showsAllStatuses = true;
    qreal size = 12;
    // The five statuses' accent colours in canonical order.
    std::array<QColor, 5> statusColors;
    QColor funnelColor;
    QColor badgeFill;
    QColor badgeBorder;

    static ConversationStatusFilterGlyph of(const ConversationStatusFilter& filter, qreal size,
                                            const AppThemeData& theme,
                                            const StatusColorResolver& colors);

    qreal extent() const { return 1.4 * size; }
    const QString& key() const { return showsAllStatuses ? allKey : filteredKey; }
    // Centred in `box`.
    void paint(QPainter& painter, const QRectF& box) const;

    bool operator==(const ConversationStatusFilterGlyph&) const = default;

private:
    void paintRing(QPainter& painter, const QRectF& square) const;
    void paintFunnel(QPainter& painter, const QRectF& square) const;
};

} // namespace vellora
