#pragma once

#include "presentation/shortcuts/workspace_shortcut_guide.h"
#include "presentation/theme/app_typography.h"

#include <QFont>
#include <QList>
#include <QSizeF>
#include <QWidget>

#include <memory>

namespace vellora {

struct AppThemeData;

// The colours of shortcut guide rows: the texts and the key caps' gradient, border and shadow.
struct WorkspaceShortcutGuideStyle
{
    quint32 text = 0xFF000000;
    quint32 mutedText = 0xFF000000;
    quint32 keycapFillTop = 0xFFFFFFFF;
    quint32 keycapFillBottom = 0xFFFFFFFF;
    quint32 keycapBorder = 0xFF000000;
    quint32 keycapShadow = 0x1A000000;

    // Rows on the theme's surfaces: key caps tinted faintly with the primary colour over the
    // surface containers (a little more in dark themes, where the tint reads weaker).
    static WorkspaceShortcutGuideStyle forThemeSurface(const AppThemeData& theme);

    bool operator==(const WorkspaceShortcutGuideStyle&) const = default;
};

enum class WorkspaceShortcutGuideRowLayout
{
    // The label takes the width the chords leave; the chords keep to one line at the top right.
    fixed,
    // Label and chords at the two ends of one line while they fit, else the chords below.
    wrapping,
};

class ShortcutGuideRowGeometry;

// One row of a shortcut guide: a label and its key combinations drawn as key caps. A row whose
// shortcut cannot be used now is drawn faded (and reports itself disabled). The row reads out
// as its label, its key caps as its description.
class WorkspaceShortcutGuideRow final : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal disabledOpacity = 0.46;

    WorkspaceShortcutGuideRow(const QString& label,
                              const QList<WorkspaceShortcutGuideChord>& chords, bool enabled,
                              WorkspaceShortcutGuideRowLayout layout,
                              const WorkspaceShortcutGuideStyle& style, QWidget* parent = nullptr);
    ~WorkspaceShortcutGuideRow() override;

    const QString& label() const { return m_label; }
    const QList<WorkspaceShortcutGuideChord>& chords() const { return m_chords; }
    WorkspaceShortcutGuideRowLayout rowLayout() const { return m_layout; }
    // 1 when the shortcut can be used, `disabledOpacity` otherwise.
    qreal opacity() const { return isEnabled() ? 1.0 : disabledOpacity; }

    const WorkspaceShortcutGuideStyle& guideStyle() const { return m_style; }
    void setGuideStyle(const WorkspaceShortcutGuideStyle& style);
    // The sizes and weights of the label and key-cap texts come from the theme's type scale.
    void setTextTheme(const AppTextTheme& textTheme);

    // Where the key caps lie, in the row's coordinates, at its current width.
    QList<QRectF> keycapRects() const;
    // Whether the chords sit below the label at the current width (wrapping layout only).
    bool chordsBelowLabel() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Label and chords on one line.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void restyle();
    const ShortcutGuideRowGeometry& geometryAt(qreal width) const;

    QString m_label;
    QList<WorkspaceShortcutGuideChord> m_chords;
    WorkspaceShortcutGuideRowLayout m_layout;
    WorkspaceShortcutGuideStyle m_style;
    AppTextTheme m_textTheme;
    QFont m_labelFont;
    qreal m_labelLineHeight = 0;
    // Per chord, per token.
    QList<QList<QSizeF>> m_keycapSizes;
    QList<QList<QFont>> m_keycapFonts;
    // The last geometry worked out, for the width it was worked out for.
    mutable std::unique_ptr<ShortcutGuideRowGeometry> m_geometry;
};

// Guide rows stacked 8 px apart, all as wide as the widest (at most the width given), the
// block centred.
class WorkspaceShortcutGuideGroup final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rowSpacing = 8;

    // Takes the rows over.
    explicit WorkspaceShortcutGuideGroup(const QList<WorkspaceShortcutGuideRow*>& rows,
                                         QWidget* parent = nullptr);

    const QList<WorkspaceShortcutGuideRow*>& rows() const { return m_rows; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeRows();
    int rowWidthFor(int width) const;

    QList<WorkspaceShortcutGuideRow*> m_rows;
};

} // namespace vellora
