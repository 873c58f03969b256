/*
 * Shows, as a pill, a count that it takes from a watched SQL query it owns for its whole life.
 * Each result change is passed to setCount, with a missing value counted as 0, and a query failure
 * is logged as a sync warning. setCount ignores an unchanged count; otherwise it updates the
 * accessible name, asks for a new layout and repaints. The size follows the width of the number in
 * the bold label font, and the colours depend on whether the count is above zero.
 */
#include "presentation/screens/workspace_drawer/pending_sync_count_badge.h"

#include "core/logging/app_logger.h"
#include "presentation/theme/app_text_font.h"

#include <QPainter>
#include <QPainterPath>

namespace vellora {

namespace {

constexpr QMargins padding(10, 4, 10, 4);

} // namespace

PendingSyncCountBadge::PendingSyncCountBadge(std::unique_ptr<sql::WatchedQuery<int>> count,
                                             const AppThemeData& theme, QWidget* parent)
    : QWidget(parent)
    , m_query(std::move(count))
    , m_theme(theme)
{
    setObjectName(QStringLiteral("drawerSyncNowPendingCountBadge"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // This matches the initial m_count of 0; setCount returns early for 0, so it would never set
    // the name.
    setAccessibleName(QStringLiteral("0"));
    connect(m_query.get(), &sql::WatchedQueryBase::resultChanged, this,
            [this] { setCount(m_query->value().value_or(0)); });
    connect(m_query.get(), &sql::WatchedQueryBase::failed, this, [](const QString& error) {
        AppLogger::instance().warning(QStringLiteral("pending outbox count query failed"),
                                      LogCategory::sync, {}, error);
    });
    // Uses a value the query already holds when the badge is built, instead of waiting for
    // resultChanged.
    if (m_query->value())
        setCount(*m_query->value());
}

PendingSyncCountBadge::~PendingSyncCountBadge() = default;

void PendingSyncCountBadge::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    setAccessibleName(QString::number(count));
    updateGeometry();
    update();
}

QFont PendingSyncCountBadge::labelFont() const
{
    QFont font = appTextFont(this->font(), m_theme.textTheme.labelMedium);
    font.setWeight(QFont::Bold);
    return font;
}

QSize PendingSyncCountBadge::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    const QSize text(metrics.horizontalAdvance(QString::number(m_count)), metrics.height());
    // The width never drops below the height, so one narrow digit still gives a circle. A 3x16
    // text grows to 23x24 and then widens to 24x24.
    return text.grownBy(padding).expandedTo({text.height() + padding.top() + padding.bottom(), 0});
}

void PendingSyncCountBadge::paintEvent(QPaintEvent*)
{
    const MaterialColorScheme& scheme = m_theme.colorScheme;
    // Zero colour values count as unset and fall back to the plain surface and on-surface colours.
    quint32 fill = scheme.surfaceContainerHighest ? scheme.surfaceContainerHighest : scheme.surface;
    quint32 ink = scheme.onSurfaceVariant ? scheme.onSurfaceVariant : scheme.onSurface;
    if (isFilled()) {
        fill = scheme.primary;
        ink = scheme.onPrimary;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.fillPath(shape, QColor::fromRgba(fill));
    painter.setFont(labelFont());
    painter.setPen(QColor::fromRgba(ink));
    painter.drawText(rect(), Qt::AlignCenter, QString::number(m_count));
}

} // namespace vellora
