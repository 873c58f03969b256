#pragma once

#include "domain/models/rows/dialog.h"
#include "presentation/screens/workspace_pane/composer_size_state.h"

#include <QString>

#include <optional>

namespace vellora {

// The composer's placeholder: for a reopened prompt, else for the next fragment of a draft.
QString composerHintText(bool editsExistingPrompt);
// "v" and the open prompt's version number: its row's, else the one it was opened at, else 0.
QString composerVersionLabel(const std::optional<Dialog>& row,
                             std::optional<qint64> originalVersionNumber);
// How long ago the row was written; before there is a row "just now" once the prompt is stored
// (its row is on the way), else "Not saved".
QString composerUpdatedLabel(const std::optional<Dialog>& row, bool isPersisted, qint64 nowMs);

// Heights of the composer panel as laid out; none for a part that is not laid out or has no
// height.
struct ComposerPanelHeights
{
    // The rounded surface: toolbar, body, paddings and outline.
    std::optional<qreal> panel = std::nullopt;
    // The editor and the status row with the gaps before them; none while minimized.
    std::optional<qreal> body = std::nullopt;
    std::optional<qreal> statusRow = std::nullopt;
};

// One drag of the composer's toolbar: the panel's height when it started and the bounds the
// drag moves it within. A drag makes a body height, or minimizes the input when the body would
// be too small for the status row and a little editor.
struct ComposerResizeSession
{
    qreal startPanelHeight = 0;
    // The panel without its body (toolbar, gaps, paddings, outline).
    qreal minPanelHeight = 0;
    qreal maxPanelHeight = 0;
    qreal minBodyHeight = 0;

    // `delta` is how far the pointer moved down since the drag started.
    ComposerResizeResult resultForDragDelta(qreal delta) const;

    bool operator==(const ComposerResizeSession&) const = default;
};

// What the panel keeps of its last layout, so a minimized panel (no body, no status row laid
// out) still knows its chrome and status row heights, and a stored body height fits the room.
class ComposerPanelMeasurements
{
public:
    // The least editor height a drag keeps open, between the gaps and the status row.
    static constexpr qreal minEditorHeight = 72;
    static constexpr qreal editorGap = 8;
    static constexpr qreal statusRowGap = 10;

    // Remembers the status row height and the chrome height of a layout.
    void cache(const ComposerPanelHeights& heights);
    qreal statusRowHeight() const { return m_statusRowHeight; }
    qreal chromeHeight() const { return m_chromeHeight; }

    // The dragged body height limited to the room the pane leaves below the chrome (never
    // below 0); unchanged before the chrome was ever measured; none without one.
    std::optional<qreal> effectiveResizedBodyHeight(std::optional<qreal> bodyHeightOverride,
                                                    qreal availableHeight) const;
    // The drag that starts from this layout; none before the panel was laid out.
    std::optional<ComposerResizeSession> startResize(const ComposerPanelHeights& now,
                                                     qreal availableHeight) const;

private:
    qreal m_statusRowHeight = 0;
    qreal m_chromeHeight = 0;
};

} // namespace vellora
