/*
 * Shows a two-row menu at a pointer position to expand or collapse all date groups, and hands back
 * the choice as a future. The menu's finished signal completes a shared answer object. That answer
 * also completes with none when it is destroyed, so the future ends whether the menu picks a row,
 * is dismissed, or goes away with its window. Placement keeps the menu inside the overlay's
 * margins.
 */
#include "presentation/widgets/date_group_bulk_context_menu.h"

#include "presentation/widgets/anchored_dropdown_geometry.h"
#include "presentation/widgets/anchored_dropdown_menu.h"

#include <QPromise>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace vellora {

namespace {

using Selection = std::optional<DateGroupBulkMenuSelection>;

// The pending answer of one menu. It is completed once: by the first close, or, should the menu
// go without closing (its window destroyed), with none when the last holder lets it go.
class BulkMenuAnswer
{
public:
    // Started at once, so the future reports running until it is completed.
    BulkMenuAnswer() { m_promise.start(); }
    // When the last holder lets go without a close, this answers none; after a completion it does
    // nothing.
    ~BulkMenuAnswer() { complete(std::nullopt); }
    BulkMenuAnswer(const BulkMenuAnswer&) = delete;
    BulkMenuAnswer& operator=(const BulkMenuAnswer&) = delete;

    QFuture<Selection> future() { return m_promise.future(); }

    void complete(Selection selection)
    {
        // Guards against a second result, whether from a repeated close or from the destructor
        // after a close.
        if (m_completed)
            return;
        m_completed = true;
        m_promise.addResult(selection);
        m_promise.finish();
    }

private:
    QPromise<Selection> m_promise;
    bool m_completed = false;
};

// An already finished future with none, for when no menu can be shown; the answer's destructor
// then adds nothing.
QFuture<Selection> completedWithNone()
{
    BulkMenuAnswer answer;
    answer.complete(std::nullopt);
    return answer.future();
}

} // namespace

QRect dateGroupBulkMenuRect(const QSize& overlay, const QPoint& position)
{
    using G = DateGroupBulkMenuGeometry;
    // max keeps each upper bound at or above the margin, so std::clamp never gets a lower bound
    // above its upper one. An overlay narrower than the menu plus two margins pins the menu at the
    // margin.
    const int highestLeft = std::max(overlay.width() - G::width - G::margin, G::margin);
    const int highestTop = std::max(overlay.height() - G::height - G::margin, G::margin);
    const int left = std::clamp(position.x(), G::margin, highestLeft);
    const qreal top = dropdownTopBeside(QRectF(position, QSizeF(0, 0)), G::height, highestTop);
    return {left, int(top), G::width, G::height};
}

QFuture<Selection> showDateGroupBulkContextMenu(QWidget* context, const QString& itemKeyPrefix,
                                                const QString& menuKey,
                                                const QPoint& globalPosition,
                                                const QString& expandLabel,
                                                const QString& collapseLabel)
{
    QWidget* window = context ? context->window() : nullptr;
    // There is no visible, non-empty window to show in, so the answer is none right away.
    if (!window || !window->isVisible() || window->size().isEmpty())
        return completedWithNone();

    // Indexed by the row the menu reports, so the rows below must stay in this order.
    static const DateGroupBulkMenuSelection selections[] = {
        DateGroupBulkMenuSelection::expandAll, DateGroupBulkMenuSelection::collapseAll};
    const std::vector<AnchoredDropdownMenuRow> rows = {
        {expandLabel, itemKeyPrefix + QStringLiteral("-item-expand-all"), true, false, {}},
        {collapseLabel, itemKeyPrefix + QStringLiteral("-item-collapse-all"), true, false, {}},
    };
    AnchoredDropdownOptions options;
    options.menuKey = menuKey;
    options.itemHeight = DateGroupBulkMenuGeometry::rowHeight;
    // Opened by the pointer: no row looks chosen until an arrow key moves onto one.
    options.focusFirstRow = false;
    const QRect placed =
        dateGroupBulkMenuRect(window->size(), window->mapFromGlobal(globalPosition));

    // Shared so that the connection's lambda keeps it alive after this returns. When the surface
    // is destroyed, the lambda and the last reference go with it, and the destructor answers none.
    auto answer = std::make_shared<BulkMenuAnswer>();
    AnchoredDropdownSurface* surface = showPlacedDropdownIndexMenu(
        window, placed, QStringLiteral("Date groups menu"), rows, std::nullopt, options);
    QObject::connect(surface, &AnchoredDropdownSurface::finished, surface,
                     [answer](std::optional<int> index) {
                         // A close without a chosen row (no index) answers none.
                         answer->complete(index ? Selection(selections[*index]) : std::nullopt);
                     });
    return answer->future();
}

} // namespace vellora
