#pragma once

#include "core/status_color_palette.h"
#include "presentation/screens/workspace_sidebar/conversation_tile_layout.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/meta_badge.h"
#include "presentation/widgets/text_measurement.h"

#include <QRectF>

#include <optional>
#include <vector>

class QPainter;

namespace vellora {

struct ConversationTileLayoutMetrics;

// How strongly a tile shows as chosen: 1 while its task is selected, 0.5 while the pointer is
// over it (or it has the keyboard focus), else 0.
double conversationTileEmphasis(bool isSelected, bool isHovered);

// The surface of a task tile: fill, outline and shadows. Tiles move between looks over 180 ms,
// so a look blends with another.
struct ConversationTileSurfaceLook
{
    quint32 fill = 0;
    quint32 outline = 0;
    std::vector<AppShadow> shadows;

    // The base surface tinted towards the strong selection surface by the emphasis, the outline
    // moving towards the primary with it, and the selected, hover or neutral shadows. Pressed,
    // the fill leans a little further to the primary.
    static ConversationTileSurfaceLook of(const AppThemeData& theme, bool isSelected,
                                          bool isHovered, bool isPressed);
    static ConversationTileSurfaceLook lerp(const ConversationTileSurfaceLook& a,
                                            const ConversationTileSurfaceLook& b, double t);
    // Every shadow a tile may show in `theme`, for the room its glow takes.
    static std::vector<AppShadow> allShadows(const AppThemeData& theme);

    bool operator==(const ConversationTileSurfaceLook&) const = default;
};

// The colours of a tile's pieces, from the theme and the status colours.
struct ConversationTileColors
{
    quint32 statusDot = 0;
    quint32 openIndicator = 0;
    quint32 title = 0;
    quint32 activity = 0;
    quint32 priority = 0;
    quint32 preview = 0;
    quint32 chipFill = 0;
    quint32 chipBorder = 0;
    quint32 chipForeground = 0;
    MetaBadge::Look projectBadge;
    MetaBadge::Look openBadge;

    static ConversationTileColors of(const AppThemeData& theme, const StatusColorPalette& statuses,
                                     const ConversationTileContent& content, qreal textScale);

    bool operator==(const ConversationTileColors&) const = default;
};

// Paints a task tile but its pin button: the surface, the status dot, the title with its
// matches, the age and priority number, the preview, the conflict-copy chip and the project
// row, where the layout puts them. Every text is laid out once, when the painter is made, in
// the styles the tile was measured with, and is plain text.
class ConversationTilePainter
{
public:
    ConversationTilePainter(const ConversationTileLayoutMetrics& metrics,
                            const ConversationTileContent& content,
                            const ConversationTileLayout& layout,
                            const ConversationTileColors& colors);

    // The tile's surface in `box` (its outline inside it), then its pieces.
    void paint(QPainter& painter, const QRectF& box, const ConversationTileSurfaceLook& look) const;

    const LaidOutText& title() const { return m_title; }
    const LaidOutText& age() const { return m_age; }
    const std::optional<LaidOutText>& preview() const { return m_preview; }
    const std::optional<LaidOutText>& conflictLabel() const { return m_conflictLabel; }
    const std::optional<LaidOutText>& projectBadge() const { return m_projectBadge; }

private:
    void paintTitleRow(QPainter& painter) const;
    void paintConflictChip(QPainter& painter) const;
    void paintProjectRow(QPainter& painter) const;

    ConversationTileLayout m_layout;
    ConversationTileColors m_colors;
    bool m_showsOpenIndicator = false;
    LaidOutText m_title;
    LaidOutText m_age;
    std::optional<LaidOutText> m_priority;
    std::optional<LaidOutText> m_preview;
    std::optional<LaidOutText> m_conflictLabel;
    std::optional<LaidOutText> m_projectBadge;
    std::optional<LaidOutText> m_openBadge;
};

} // namespace vellora
