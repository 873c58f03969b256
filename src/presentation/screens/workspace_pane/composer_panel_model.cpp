/*
 * Derives the composer's hint, version and updated labels, and the geometry behind resizing it.
 * ComposerPanelMeasurements keeps the last positive chrome and status-row heights of earlier
 * layouts. It uses them to cap a dragged body height to the room and to start a
 * ComposerResizeSession. The session's resultForDragDelta turns a vertical drag into a body height
 * or a request to minimize.
 */
#include "presentation/screens/workspace_pane/composer_panel_model.h"

#include "core/utils/time_utils.h"

#include <algorithm>

namespace vellora {

namespace {

// The panel without its body; with no body laid out the whole panel is chrome.
qreal chromeOf(qreal panel, qreal body)
{
    // E.g. panel 300 with body 220 gives 80; with body 0 the whole 300 is chrome.
    return body > 0 ? std::max(panel - body, 0.0) : panel;
}

} // namespace

QString composerHintText(bool editsExistingPrompt)
{
    return editsExistingPrompt ? QStringLiteral("Refine the reopened prompt…")
                               : QStringLiteral("Write the next prompt fragment…");
}

QString composerVersionLabel(const std::optional<Dialog>& row,
                             std::optional<qint64> originalVersionNumber)
{
    // The row's current version wins; otherwise the original version, else "v0".
    const qint64 number = row ? row->currentVersionNumber : originalVersionNumber.value_or(0);
    return QStringLiteral("v") + QString::number(number);
}

QString composerUpdatedLabel(const std::optional<Dialog>& row, bool isPersisted, qint64 nowMs)
{
    if (row)
        return formatRelativeTime(row->updatedAt, nowMs);
    return isPersisted ? QStringLiteral("just now") : QStringLiteral("Not saved");
}

ComposerResizeResult ComposerResizeSession::resultForDragDelta(qreal delta) const
{
    // E.g. start 300, chrome 80, delta -50: panel 350, body 270. A delta of +150 gives panel 150
    // and body 70, which minimizes when the smallest body is 100.
    const qreal panel = std::clamp(startPanelHeight - delta, minPanelHeight, maxPanelHeight);
    const qreal body = std::max(panel - minPanelHeight, 0.0);
    if (body < minBodyHeight)
        return {.minimize = true, .bodyHeight = std::nullopt};
    return {.minimize = false, .bodyHeight = body};
}

void ComposerPanelMeasurements::cache(const ComposerPanelHeights& heights)
{
    // Missing or zero heights are ignored, so hidden or minimized layouts never erase earlier
    // measurements.
    if (heights.statusRow && *heights.statusRow > 0)
        m_statusRowHeight = *heights.statusRow;
    if (!heights.panel)
        return;
    const qreal chrome = chromeOf(*heights.panel, heights.body.value_or(0));
    if (chrome > 0)
        m_chromeHeight = chrome;
}

std::optional<qreal>
ComposerPanelMeasurements::effectiveResizedBodyHeight(std::optional<qreal> bodyHeightOverride,
                                                      qreal availableHeight) const
{
    // Until chrome has been measured, the override is used as it stands.
    if (!bodyHeightOverride || m_chromeHeight <= 0)
        return bodyHeightOverride;
    return std::min(*bodyHeightOverride, std::max(availableHeight - m_chromeHeight, 0.0));
}

std::optional<ComposerResizeSession>
ComposerPanelMeasurements::startResize(const ComposerPanelHeights& now, qreal availableHeight) const
{
    if (!now.panel)
        return std::nullopt;
    const qreal panel = *now.panel;
    const qreal body = now.body.value_or(0);
    qreal chrome = chromeOf(panel, body);
    // With no body laid out (minimized), chromeOf would call the whole panel chrome; an earlier
    // measured chrome is preferred then.
    if (body <= 0 && m_chromeHeight > 0)
        chrome = m_chromeHeight;
    const qreal statusRow = now.statusRow.value_or(m_statusRowHeight);
    return ComposerResizeSession{
        .startPanelHeight = panel,
        .minPanelHeight = chrome,
        .maxPanelHeight = std::max(chrome, availableHeight),
        .minBodyHeight = statusRow + minEditorHeight + editorGap + statusRowGap,
    };
}

} // namespace vellora
