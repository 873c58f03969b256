#pragma once

#include "presentation/status_colors/status_color_visual.h"
#include "presentation/theme/app_theme_token_access.h"

#include <QFont>
#include <QMarginsF>
#include <QSize>
#include <QString>

#include <vector>

class QPainter;

namespace vellora {

// The cards of the status colour page leave room around them for their shadows: the card is
// the painted area less these margins.
inline constexpr QMarginsF statusColorCardShadowMargins{12, 4, 12, 20};
inline constexpr double statusColorCardRadius = 22;

// The summary card: a rounded surface with two faint decorative circles cut off by its edges,
// an outline, the panel shadows and the palette badge at its top left.
struct StatusColorHeroCardPainter
{
    static constexpr double badgeSize = 38;
    static constexpr double badgeInset = 18;

    quint32 surface = 0;
    quint32 outline = 0;
    quint32 upperCircle = 0;
    quint32 lowerCircle = 0;
    quint32 badgeStart = 0;
    quint32 badgeEnd = 0;
    std::vector<AppShadow> shadows;

    static StatusColorHeroCardPainter fromTheme(const AppThemeData& theme);
    void paint(QPainter& painter, const QRectF& area) const;
    bool operator==(const StatusColorHeroCardPainter&) const = default;
};

// The editor's panel: a rounded surface whose outline leans 18 % towards the selected status's
// accent, with the panel shadows.
struct StatusColorEditorPanelPainter
{
    quint32 surface = 0;
    quint32 outlineBase = 0;
    quint32 accent = 0;
    std::vector<AppShadow> shadows;

    static StatusColorEditorPanelPainter fromTheme(const AppThemeData& theme, quint32 accent);
    quint32 outline() const;
    void paint(QPainter& painter, const QRectF& area) const;
    bool operator==(const StatusColorEditorPanelPainter&) const = default;
};

// The theme's colours and fonts of the chips and tags of the status colour page.
struct StatusColorTagLook
{
    quint32 baseSurface = 0;
    quint32 surface = 0;
    quint32 lowContainer = 0;
    quint32 outlineVariant = 0;
    quint32 onSurface = 0;
    quint32 onSurfaceVariant = 0;
    quint32 hint = 0;
    // Large label and small label, both at weight 800.
    QFont labelFont;
    QFont tagFont;

    static StatusColorTagLook fromTheme(const AppThemeData& theme, const QFont& base);
    bool operator==(const StatusColorTagLook&) const = default;
};

// A chip of one status: the preview chip of the summary card (its colours only), or the
// selection chip of the editor, which also shows a "Default" or "Custom" tag and blends
// between its two looks by `selection` (0 not selected, 1 selected).
struct StatusChipPainter
{
    QString label;
    StatusColorVisual visual;
    bool selectable = false;
    bool isDefault = true;
    double selection = 0;
    StatusColorTagLook look;

    QString tagText() const;
    // Room for the dot, the whole label and, on a selection chip, the whole tag.
    QSize sizeHint() const;
    void paint(QPainter& painter, const QRectF& rect) const;
    bool operator==(const StatusChipPainter&) const = default;
};

// The inspector's preview of the selected status: a large dot with its glow, the preview chip,
// the hexadecimal and "Default"/"Custom" tags, and a gradient bar between two dots.
struct StatusColorPreviewPainter
{
    static constexpr int minimumHeight = 14 + 52 + 16 + 12 + 14 + 6;

    QString label;
    StatusColorVisual visual;
    bool isDefault = true;
    StatusColorTagLook look;

    // "#" and the six upper-case hexadecimal digits of the accent (never an alpha byte).
    QString hexTag() const;
    void paint(QPainter& painter, const QRectF& area) const;
    bool operator==(const StatusColorPreviewPainter&) const = default;
};

} // namespace vellora
