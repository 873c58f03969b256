#pragma once

#include "core/status_color_palette.h"
#include "domain/models/conversation_list_order_record.h"
#include "domain/models/conversation_summary.h"
#include "infrastructure/database/sql/watched_query.h"
#include "presentation/screens/workspace_sidebar/conversation_tile_layout.h"
#include "presentation/screens/workspace_sidebar/conversation_tile_layout_metrics.h"
#include "presentation/screens/workspace_sidebar/conversation_tile_painter.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/clock_animation.h"
#include "presentation/widgets/text_match_highlight.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace vellora {

class ConversationPinButton;
class ConversationTileTicker;
class SurfaceShadow;
struct PaintedItemAccessibility;

// Everything a task tile shows. The list builds one per visible task and hands a recycled tile
// the inputs of another task.
struct ConversationTileInputs
{
    ConversationListOrderRecord record;
    // The name of the record's project among the loaded ones ("Unknown project" when it is not
    // among them); the summary's name wins once it has come.
    QString projectName;
    bool isSelected = false;
    // Descriptions shown: the preview box, and a bold title.
    bool showDescriptions = false;
    // The list spans every project: the tile names its project and counts its open prompts.
    bool showProjectBadge = false;
    // Find-in-view matches in the title and in the normalised preview.
    QList<TextMatchHighlight> titleHighlights;
    QList<TextMatchHighlight> previewHighlights;
    AppThemeData theme;
    StatusColorPalette statusColors = StatusColorPalette::defaults();
    // The list's metrics: they say whether priority numbers show, and the ages count to their
    // clock.
    ConversationTileLayoutMetrics metrics;

    bool operator==(const ConversationTileInputs&) const = default;
};

// One task's summary, watched while its tile shows the task.
using ConversationSummaryWatch = sql::WatchedQuery<std::optional<ConversationSummary>>;
using ConversationSummaryWatchFactory =
    std::function<std::unique_ptr<ConversationSummaryWatch>(const QString& conversationId)>;

// One task's row in the sidebar's task list ("conversation-tile-" + its id): its status dot,
// title, age, pin, priority number, preview, conflict-copy chip and project row on a rounded
// surface that shows whether the task is selected, hovered or pressed. It is painted, its pin
// button its only child, and exactly as tall as the list measured it. A press selects the task,
// a secondary press asks for the task menu, the pin unpins; every request carries the task's
// id. Its age moves on every minute while it is shown.
class ConversationTile final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int lookDurationMs = 180;
    static inline const QString keyPrefix = QStringLiteral("conversation-tile-");
    static inline const QString pinKeyPrefix = QStringLiteral("conversation-pin-button-");

    // The ticker gives the clock and the minute beat; it outlives the tile.
    explicit ConversationTile(ConversationTileTicker& ticker, QWidget* parent = nullptr);
    ~ConversationTile() override;

    // Binds the tile to a task; another task is shown at once, without animating from the
    // previous one's look. The summary is watched anew only for another task; none: the tile
    // shows the record alone.
    void setInputs(const ConversationTileInputs& inputs,
                   const ConversationSummaryWatchFactory& watchSummary = {});
    const ConversationTileInputs& inputs() const { return m_inputs; }
    const QString& conversationId() const { return m_inputs.record.id; }
    // The task's summary as last read: none before it came, and none once the task is gone.
    const std::optional<ConversationSummary>& summary() const { return m_summary; }

    // What a tile with these inputs shows, given the task's summary (or none).
    static ConversationTileContent contentFor(const ConversationTileInputs& inputs,
                                              const std::optional<ConversationSummary>& summary);
    // The extent of a tile with these inputs at `width`: `tileExtentFor` of its record.
    static qreal extentFor(const ConversationTileInputs& inputs, qreal width);

    const ConversationTileContent& content() const { return m_content; }
    const ConversationTileLayout& pieceLayout() const { return m_layout; }
    const ConversationTilePainter& piecePainter() const { return *m_painter; }
    ConversationTileSurfaceLook shownLook() const;
    ConversationPinButton* pinButton() const { return m_pinButton; }
    bool isHovered() const { return m_hovered; }
    bool isPressed() const { return m_pressed; }
    // The full title, as plain text, while the pointer rests on a title cut off by its
    // ellipsis; empty elsewhere.
    QString toolTipAt(const QPoint& position) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    // What a screen reader reads of the tile and what its actions do.
    PaintedItemAccessibility accessibility();

signals:
    void selectRequested(const QString& conversationId);
    void contextMenuRequested(const QString& conversationId, const QPoint& globalPosition);
    void unpinRequested(const QString& conversationId);
    // A new age moved a title match behind the ellipsis or out from it: the tile's height
    // changed, and the list measures it again.
    void extentChanged(const QString& conversationId);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void followSummary(const ConversationSummaryWatchFactory& factory);
    void onSummaryChanged();
    // Builds what the tile shows and lays it out at its width.
    void rebuild();
    void layOutPieces();
    void refreshAge();
    void setHovered(bool hovered);
    void setPressed(bool pressed);
    void updateLook(bool animate);
    void applyGlow();
    void select();
    void requestMenuAt(const QPoint& globalPosition);
    bool isOnSurface(const QPointF& position) const;
    void setSubscribed(bool subscribed);

    ConversationTileTicker& m_ticker;
    ConversationTileInputs m_inputs;
    bool m_hasInputs = false;
    std::optional<ConversationSummary> m_summary;
    QString m_watchedId;
    std::unique_ptr<ConversationSummaryWatch> m_summaryWatch;

    ConversationTileContent m_content;
    ConversationTileLayout m_layout;
    std::optional<ConversationTilePainter> m_painter;
    ConversationPinButton* m_pinButton;

    bool m_hovered = false;
    bool m_pressed = false;
    bool m_subscribed = false;
    std::unique_ptr<SurfaceShadow> m_glow;
    AnimatedLook<ConversationTileSurfaceLook> m_look;
};

} // namespace vellora
