/*
 * Draws the status filter button and opens the menu that edits the filter. A click or the
 * controller opens the menu through showConversationStatusFilterMenu and passes the menu's
 * filterChanged on unchanged. The button tracks the surface until its finished signal clears
 * m_menuOpen and m_surface. The shown filter changes only through setFilter, so the owner must set
 * back what the picker reports. Painting branches on Style: a rounded quick-action pill with glyph
 * and arrow, or a circular icon button.
 */
#include "presentation/screens/workspace_sidebar/status_filter_picker.h"

#include "presentation/screens/workspace_sidebar/quick_action_button.h"
#include "presentation/screens/workspace_sidebar/status_filter_glyph.h"
#include "presentation/screens/workspace_sidebar/status_filter_shortcut.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/anchored_dropdown_menu.h"
#include "presentation/widgets/app_icon.h"

#include <QPainter>

namespace vellora {

namespace {

constexpr int pickerQuickActionHeight = QuickActionButton::buttonHeight;
constexpr int pickerQuickActionRadius = int(QuickActionButton::radius);
constexpr qreal pickerQuickActionGlyphSize = 12;
constexpr int pickerQuickActionArrowSize = 16;
constexpr int pickerQuickActionGap = 4;
constexpr int pickerIconButtonSide = 24;
constexpr qreal pickerIconGlyphSize = 11;

// Theme tokens hold packed ARGB integers; fromRgba keeps their alpha.
QColor pickerColor(quint32 argb)
{
    return QColor::fromRgba(argb);
}

} // namespace

ConversationStatusFilterPicker::ConversationStatusFilterPicker(
    Style style, const ConversationStatusFilter& filter, const StatusFilterMenuLook& look,
    QWidget* parent)
    : QAbstractButton(parent)
    , m_style(style)
    , m_filter(filter)
    , m_look(look)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    if (m_style == Style::icon)
        setFixedSize(pickerIconButtonSide, pickerIconButtonSide);
    else
        setMinimumHeight(pickerQuickActionHeight);
    // A mouse click opens the menu without focusing an option; the keyboard path through the
    // controller passes true instead.
    connect(this, &QAbstractButton::clicked, this, [this] { showFilterMenu(false); });
    refreshTexts();
}

ConversationStatusFilterPicker::~ConversationStatusFilterPicker()
{
    // The picker detaches first, so the controller no longer holds it while it is destroyed.
    // Closing with nullopt dismisses the menu without a change.
    m_controllerLink.detach();
    if (m_surface)
        m_surface->close(std::nullopt);
}

void ConversationStatusFilterPicker::setFilter(const ConversationStatusFilter& filter)
{
    // An equal filter returns early, so setting back what the picker just reported causes no
    // repaint.
    if (filter == m_filter)
        return;
    m_filter = filter;
    refreshTexts();
    update();
}

void ConversationStatusFilterPicker::setLook(const StatusFilterMenuLook& look)
{
    m_look = look;
    update();
}

void ConversationStatusFilterPicker::setController(
    ConversationStatusFilterPickerController* controller)
{
    m_controllerLink.setController(controller);
}

void ConversationStatusFilterPicker::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    // After the frame, when the picker has its place: a request that waited opens the menu
    // beside it.
    m_controllerLink.pickerShown();
}

void ConversationStatusFilterPicker::showFilterMenu(bool focusFirstOption)
{
    // Nothing happens while the button is hidden, since the anchor comes from its on-screen
    // position. Nothing happens while a menu is already open either, so there is at most one
    // surface per picker.
    if (!isVisible() || m_menuOpen)
        return;
    m_menuOpen = true;
    update();
    const QRect anchor(mapToGlobal(QPoint(0, 0)), size());
    const StatusFilterMenuHandle opened =
        showConversationStatusFilterMenu(*this, anchor, m_filter, m_look, focusFirstOption);
    m_surface = opened.surface;
    connect(opened.menu, &ConversationStatusFilterMenu::filterChanged, this,
            &ConversationStatusFilterPicker::filterChanged);
    // finished resets the state and repaints, so the arrow returns to expand_more and the active
    // look ends unless the filter still filters.
    connect(opened.surface, &AnchoredDropdownSurface::finished, this, [this] {
        m_menuOpen = false;
        m_surface = nullptr;
        update();
    });
}

void ConversationStatusFilterPicker::dismissFilterMenu()
{
    // m_surface is a QPointer, so it reads null once the surface object is gone, and this check
    // skips that case.
    if (m_menuOpen && m_surface)
        m_surface->close(std::nullopt);
}

QSize ConversationStatusFilterPicker::sizeHint() const
{
    if (m_style == Style::icon)
        return QSize(pickerIconButtonSide, pickerIconButtonSide);
    // The content allows ceil(1.4 * 12) = 17 px for the glyph, giving 17 + 4 + 16 = 37 px, plus
    // the corner radius on each side.
    const int content = int(std::ceil(1.4 * pickerQuickActionGlyphSize)) + pickerQuickActionGap +
                        pickerQuickActionArrowSize;
    return QSize(content + 2 * pickerQuickActionRadius, pickerQuickActionHeight);
}

void ConversationStatusFilterPicker::refreshTexts()
{
    // The tooltip and the accessible name share one text, which names the selected statuses while
    // filtering.
    const QString tip = conversationStatusFilterToolTip(m_filter);
    setToolTip(tip);
    setAccessibleName(tip);
}

void ConversationStatusFilterPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_style == Style::icon)
        paintIcon(painter);
    else
        paintQuickAction(painter);
}

void ConversationStatusFilterPicker::paintQuickAction(QPainter& painter)
{
    const AppThemeData& theme = m_look.theme;
    const AppThemeTokens& tokens = appThemeTokens(theme);
    // The filter's own colours while it filters; the quick actions' active look otherwise.
    const bool filtering = m_filter.isFiltering();
    const QuickActionButtonColors colors = quickActionButtonColors(
        theme, isActive(),
        filtering ? std::optional(pickerColor(tokens.activeFilterForeground)) : std::nullopt,
        filtering ? std::optional(pickerColor(tokens.activeFilterBackground)) : std::nullopt);
    const QColor& background = colors.background;
    const QColor& foreground = colors.foreground;
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(QRectF(rect()), pickerQuickActionRadius, pickerQuickActionRadius);
    // Focus wins over hover: the wash has alpha 0.12 when focused and 0.08 when only hovered,
    // drawn over the background.
    if (hasFocus() || underMouse()) {
        QColor wash = foreground;
        wash.setAlphaF(hasFocus() ? 0.12 : 0.08);
        painter.setBrush(wash);
        painter.drawRoundedRect(QRectF(rect()), pickerQuickActionRadius, pickerQuickActionRadius);
    }

    const ConversationStatusFilterGlyph glyph = ConversationStatusFilterGlyph::of(
        m_filter, pickerQuickActionGlyphSize, theme, StatusColorResolver(m_look.statusColors));
    // The glyph and the arrow are centred as one block. For example, with a 17 px glyph the block
    // is 17 + 4 + 16 = 37 px, so in a 60 px wide button it starts at 11.5.
    const qreal contentWidth = glyph.extent() + pickerQuickActionGap + pickerQuickActionArrowSize;
    const qreal left = (width() - contentWidth) / 2;
    const qreal middle = height() / 2.0;
    glyph.paint(painter, QRectF(left, middle - glyph.extent() / 2, glyph.extent(), glyph.extent()));
    const QRectF arrow(left + glyph.extent() + pickerQuickActionGap,
                       middle - pickerQuickActionArrowSize / 2.0, pickerQuickActionArrowSize,
                       pickerQuickActionArrowSize);
    // The arrow shows expand_less while the menu is open.
    app_icon::paint(painter, arrow, m_menuOpen ? u"expand_less" : u"expand_more", foreground);
}

void ConversationStatusFilterPicker::paintIcon(QPainter& painter)
{
    const AppThemeData& theme = m_look.theme;
    // A circle is filled only when the picker is active: the filter colour while filtering, else
    // the strong selection surface while only the menu is open. Otherwise a hover or focus wash is
    // drawn.
    if (isActive()) {
        const AppThemeTokens& tokens = appThemeTokens(theme);
        const bool filtering = m_filter.isFiltering();
        painter.setPen(Qt::NoPen);
        painter.setBrush(pickerColor(filtering ? tokens.activeFilterBackground
                                               : appStrongSelectionSurface(theme)));
        painter.drawEllipse(QRectF(rect()));
    } else if (hasFocus() || underMouse()) {
        QColor wash = pickerColor(appOnSurfaceVariantColor(theme));
        wash.setAlphaF(0.08);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        painter.drawEllipse(QRectF(rect()));
    }
    ConversationStatusFilterGlyph::of(m_filter, pickerIconGlyphSize, theme,
                                      StatusColorResolver(m_look.statusColors))
        .paint(painter, QRectF(rect()));
}

} // namespace vellora

#include "moc_status_filter_picker.cpp"
