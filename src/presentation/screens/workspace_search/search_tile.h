#pragma once

#include "core/status_color_palette.h"
#include "presentation/screens/workspace_search/desktop_sidebar_control_shell.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/clock_animation.h"
#include "presentation/widgets/text_match_highlight.h"
#include "presentation/widgets/text_measurement.h"

#include <QHash>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <optional>

namespace vellora {

class Clock;
class SurfaceShadow;

// The task's age and priority number a prompt hit shows once its task is known.
struct SearchTileActivity
{
    qint64 lastActivityAt = 0;
    int priority = 3;
    bool showPriority = false;

    bool operator==(const SearchTileActivity&) const = default;
};

// Everything one result card shows.
struct SearchTileInputs
{
    QString title;
    QString preview;
    QList<TextMatchHighlight> titleHighlights;
    QList<TextMatchHighlight> previewHighlights;
    // The project name or "Insert"; empty: none.
    QString trailingLabel;
    std::optional<SearchTileActivity> activity;
    // A status dot before the title.
    std::optional<QString> status;
    bool isPinned = false;
    AppThemeData theme;
    StatusColorPalette statusColors = StatusColorPalette::defaults();

    bool operator==(const SearchTileInputs&) const = default;
};

// What of a card decides its height besides the preview text.
struct SearchTileShape
{
    bool hasLabel = false;
    bool hasActivity = false;
    bool showPriority = false;
    bool hasStatus = false;
    bool isPinned = false;

    static SearchTileShape of(const SearchTileInputs& inputs);
    bool operator==(const SearchTileShape&) const = default;
};

struct SearchTileMetrics;

// Card heights already measured, by preview, shape and width: a rebuild of a long list after a
// task write (its previews unchanged) then lays out nothing again. Forgets everything when the
// metrics change or it grows past its bound.
class SearchTileExtentCache
{
public:
    qreal extent(const SearchTileMetrics& metrics, const SearchTileShape& shape,
                 const QString& preview, qreal width);
    void clear() { m_extents.clear(); }

private:
    struct Key
    {
        QString preview;
        SearchTileShape shape;
        qreal width = 0;

        bool operator==(const Key&) const = default;
        friend size_t qHash(const Key& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.preview, key.shape.hasLabel, key.shape.hasActivity,
                              key.shape.showPriority, key.shape.hasStatus, key.shape.isPinned,
                              key.width);
        }
    };
    static constexpr qsizetype maxEntries = 200'000;

    QHash<Key, qreal> m_extents;
};

// The fonts and line heights of a card's texts in a type scale; made once per theme.
struct SearchTileMetrics
{
    QFont titleFont;
    QFont previewFont;
    QFont labelFont;
    QFont priorityFont;
    qreal titleLineHeight = 0;
    qreal previewLineHeight = 0;
    qreal labelLineHeight = 0;
    qreal priorityLineHeight = 0;

    static SearchTileMetrics of(const AppTextTheme& text);

    // The height of the first row: the title line, or the trailing column when taller.
    qreal titleRowHeight(const SearchTileShape& shape) const;
    // The preview as painted at the card's width.
    LaidOutText previewText(const SearchTileInputs& inputs, qreal width) const;
    // The card's height at `width`; only the preview is laid out.
    qreal extent(const SearchTileShape& shape, const QString& preview, qreal width) const;
    // The card's height with a preview of the most lines it shows (one not made yet).
    qreal extentWithFullPreview(const SearchTileShape& shape) const;
    qreal extent(const SearchTileInputs& inputs, qreal width) const
    {
        return extent(SearchTileShape::of(inputs), inputs.preview, width);
    }
};

// Where the pieces of a card lie, from its inputs and width; measuring and painting share the
// metrics, so a card is exactly as tall as measured. The preview may take two lines.
struct SearchTileLayout
{
    static constexpr qreal horizontalPadding = 14;
    static constexpr qreal verticalPadding = 12;
    static constexpr qreal dotSize = 10;
    static constexpr qreal pinSize = 14;
    static constexpr qreal pieceGap = 8;
    static constexpr qreal previewGap = 4;
    static constexpr qreal columnGap = 2;
    static constexpr qreal priorityGap = 6;

    SearchTileLayout(const SearchTileInputs& inputs, qreal width, const SearchTileMetrics& metrics);

    qreal height = 0;
    std::optional<QRectF> dot;
    QRectF title;
    std::optional<QRectF> pin;
    QRectF label;
    QRectF age;
    QRectF priority;
    QRectF preview;
    std::shared_ptr<LaidOutText> titleText;
    std::shared_ptr<LaidOutText> previewText;
    std::shared_ptr<LaidOutText> labelText;
    std::shared_ptr<LaidOutText> ageText;
    std::shared_ptr<LaidOutText> priorityText;
};

// One card of the search results (a prompt or snippet hit) and of the tag search sheet: status
// dot, bold title with its matches, pin, the trailing label over the age and priority, and up to
// two preview lines. It is painted, as tall as measured plus the gap below it, lights up under
// the pointer over 180 ms (ease-out cubic) on the clock, and reports a primary click and, when
// the owner takes them, a secondary one at its global position.
class SearchTile final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int lookDurationMs = 180;
    static constexpr qreal cornerRadius = 18;

    explicit SearchTile(Clock& clock, QWidget* parent = nullptr);
    ~SearchTile() override;

    // The card's own height at `width` (the gap below not included).
    static qreal extentFor(const SearchTileInputs& inputs, qreal width);
    static qreal extentFor(const SearchTileInputs& inputs, qreal width,
                           const SearchTileMetrics& metrics);

    // Another card's inputs show at once, without animating from the previous look.
    void setInputs(const SearchTileInputs& inputs);
    const SearchTileInputs& inputs() const { return m_inputs; }
    // Space under the card inside the widget (the list's gap between cards).
    void setBottomGap(qreal gap);
    void setSecondaryClickEnabled(bool enabled) { m_secondaryClickEnabled = enabled; }
    bool isHovered() const { return m_hovered; }
    ControlShellLook shownLook() const { return m_look.shown(); }
    QRectF cardRect() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void tapped();
    void secondaryTapped(const QPoint& globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ControlShellLook targetLook() const;
    void setHovered(bool hovered);
    void updateLook(bool animate);
    void applyShadows();

    SearchTileInputs m_inputs;
    SearchTileMetrics m_metrics;
    std::optional<SearchTileLayout> m_layout;
    qreal m_bottomGap = 0;
    bool m_secondaryClickEnabled = false;
    bool m_hovered = false;
    bool m_pressed = false;
    std::unique_ptr<SurfaceShadow> m_shadow;
    AnimatedLook<ControlShellLook> m_look;
};

} // namespace vellora
