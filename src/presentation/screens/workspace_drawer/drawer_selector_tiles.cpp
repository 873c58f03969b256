/*
 * Builds the drawer's two selector rows, for the theme and for the background image. Each is a
 * DrawerMenuTile whose trailing chip previews the current choice and whose tap opens an anchored
 * drop-down menu. Each tile rebuilds its subtitle and chip from its selection object whenever that
 * object emits changed. A shown tile registers with the shared DrawerMenuSelectorController one
 * event-loop turn after showing, and unregisters in its destructor. A menu result is applied to
 * the selection only when a value came back and the tile is still visible.
 */
#include "presentation/screens/workspace_drawer/drawer_selector_tiles.h"

#include "core/utils/future_watch.h"
#include "presentation/screens/workspace_pane/app_background_image_preview_swatch.h"
#include "presentation/screens/workspace_pane/background_image_menu.h"
#include "presentation/theme/app_background_image_selection.h"
#include "presentation/theme/app_theme_selection.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/anchored_dropdown_menu.h"
#include "presentation/widgets/app_icon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>

namespace vellora {

namespace {

// A pill in a theme's own colours: its primary and its low container surface side by side.
class ThemePreviewSwatch final : public QWidget
{
public:
    // Keeps its own copy of the previewed theme's data, so painting needs nothing outside the
    // swatch.
    ThemePreviewSwatch(const AppThemeData& previewed, QSize size, int inset, QWidget* parent)
        : QWidget(parent)
        , m_previewed(previewed)
        , m_inset(inset)
    {
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const MaterialColorScheme& scheme = m_previewed.colorScheme;
        // The half-pixel inset puts the 1-pixel outline on pixel centres, inside the widget's
        // rect.
        const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(drawerColor(scheme.outline), 1));
        painter.setBrush(drawerColor(scheme.surface));
        painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        // The two dots share the width with a 4-pixel gap between them and keep m_inset clear on
        // every side. For example, a 28x18 swatch with inset 4 gives min(18-8, (28-8-4)/2) = 8, so
        // top = 5 and left = (28-20)/2 = 4.
        const qreal diameter =
            std::min(height() - 2.0 * m_inset, (width() - 2.0 * m_inset - 4) / 2);
        const qreal top = (height() - diameter) / 2;
        const qreal left = (width() - (2 * diameter + 4)) / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(drawerColor(scheme.primary));
        painter.drawEllipse(QRectF(left, top, diameter, diameter));
        // A zero colour value counts as unset, and the dot falls back to the plain surface colour.
        const quint32 low =
            scheme.surfaceContainerLow ? scheme.surfaceContainerLow : scheme.surface;
        painter.setBrush(drawerColor(low));
        painter.drawEllipse(QRectF(left + diameter + 4, top, diameter, diameter));
    }

private:
    AppThemeData m_previewed;
    int m_inset;
};

// "No picture": a pill with the block icon.
class NoBackgroundSwatch final : public QWidget
{
public:
    NoBackgroundSwatch(const AppThemeData& theme, QWidget* parent)
        : QWidget(parent)
        , m_theme(theme)
    {
        // Same 30x18 size as the picture preview, so the chip does not change size between "none"
        // and an image.
        setFixedSize(30, 18);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(drawerColor(m_theme.colorScheme.outlineVariant), 1));
        painter.setBrush(drawerColor(m_theme.colorScheme.surfaceContainerLow));
        // A radius of 9 is half the 18-pixel height, which makes the ends fully round.
        painter.drawRoundedRect(pill, 9, 9);
        // The 12x12 icon is centred: (30-12)/2 = 9 across and (18-12)/2 = 3 down.
        app_icon::paint(painter, QRectF(9, 3, 12, 12), u"block", drawerColor(m_theme.hintColor));
    }

private:
    AppThemeData m_theme;
};

// The chip's drop-down arrow in the hint colour.
class DropDownArrow final : public QWidget
{
public:
    DropDownArrow(const QColor& color, QWidget* parent)
        : QWidget(parent)
        , m_color(color)
    {
        setFixedSize(18, 18);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        app_icon::paint(painter, rect(), u"arrow_drop_down", m_color);
    }

private:
    QColor m_color;
};

// A fully rounded chip holding a preview and a drop-down arrow; taps go to the row.
QWidget* makeValueChip(QWidget* preview, const AppThemeData& theme, QWidget* parent)
{
    auto* chip = new QWidget(parent);
    // Clicks pass through the chip to the tile underneath, so tapping the chip fires the tile's
    // clicked like any other part of the row.
    chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    chip->setAttribute(Qt::WA_StyledBackground);
    // The object-name selector limits the stylesheet rule to the chip itself, not the preview or
    // the arrow inside it.
    chip->setObjectName(QStringLiteral("drawerValueChip"));
    // The contents are 18 pixels tall plus 4 pixels of margin above and below, 26 in all; a radius
    // of 13 rounds the ends fully.
    chip->setStyleSheet(
        QStringLiteral("#drawerValueChip { background: %1; border: 1px solid %2;"
                       " border-radius: 13px; }")
            .arg(drawerColor(theme.colorScheme.surface).name(QColor::HexArgb),
                 drawerColor(theme.colorScheme.outlineVariant).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(6, 4, 4, 4);
    row->setSpacing(2);
    // Reparenting onto the chip means that deleting the chip also deletes the preview.
    preview->setParent(chip);
    row->addWidget(preview);
    row->addWidget(new DropDownArrow(drawerColor(theme.hintColor), chip));
    return chip;
}

} // namespace

DrawerThemeSelectorTile::DrawerThemeSelectorTile(DrawerMenuSelectorController& selector,
                                                 AppThemeSelection& themes,
                                                 const AppThemeData& theme, QWidget* parent)
    : DrawerMenuTile(
          {
              .title = QStringLiteral("Theme"),
              .subtitle = {},
              .iconName = QStringLiteral("palette"),
              .badgeStart = drawerColor(appAccentGradientGlow(theme).start),
              .badgeEnd = drawerColor(appAccentGradientGlow(theme).end),
          },
          theme, parent)
    , m_selector(selector)
    , m_themes(themes)
{
    setObjectName(key);
    // Fills in the subtitle and chip once at construction; after that, the changed signal keeps
    // them current.
    refresh();
    connect(&themes, &AppThemeSelection::changed, this, &DrawerThemeSelectorTile::refresh);
    // A tap focuses the current theme, not the first one.
    connect(this, &QAbstractButton::clicked, this, [this] { showMenu(false); });
}

DrawerThemeSelectorTile::~DrawerThemeSelectorTile()
{
    // Removes the tile from the controller so it does not keep a reference to a destroyed row.
    m_selector.detach(*this);
}

void DrawerThemeSelectorTile::showEvent(QShowEvent* event)
{
    DrawerMenuTile::showEvent(event);
    // After the frame, so that a waiting menu opens at the laid-out row.
    QTimer::singleShot(0, this, [this] {
        // The timer is bound to this tile, so it never fires after destruction. The visibility
        // check skips registration if the tile was hidden again before the turn came.
        if (isVisible())
            m_selector.attach(*this);
    });
}

void DrawerThemeSelectorTile::refresh()
{
    const VelloraThemeDefinition& current = m_themes.selectedTheme();
    setSubtitle(current.name + QStringLiteral(" is active"));
    // Drops the previous chip before building a new one; on the first call m_chip is null and the
    // delete does nothing.
    delete m_chip;
    m_chip =
        makeValueChip(new ThemePreviewSwatch(current.theme, {28, 18}, 4, nullptr), theme(), this);
    setTrailing(m_chip);
}

void DrawerThemeSelectorTile::showMenu(bool focusFirstOption)
{
    // A hidden tile has no place to anchor a menu, so nothing opens.
    if (!isVisible())
        return;
    QWidget* window = this->window();
    // The anchor is the row's rectangle in the coordinates of its top-level window.
    const QRectF anchor(mapTo(window, QPoint(0, 0)), size());
    const AppThemeId currentId = m_themes.selectedThemeId();
    std::vector<AnchoredDropdownMenuEntry<AppThemeId>> entries;
    // One entry per catalog theme, in catalog order. The selected one shows no icon, and every
    // other shows a dot in its own primary colour.
    for (const VelloraThemeDefinition* definition : AppThemeCatalog::all()) {
        const bool selected = definition->id == currentId;
        entries.push_back({
            .value = definition->id,
            .label = definition->name,
            .key = QStringLiteral("drawerThemeMenuItem-") + toStorageName(definition->id),
            .content =
                AnchoredDropdownContentRow{
                    .selected = selected,
                    // Each theme's own primary colour stands for it beside its name.
                    .iconName = selected ? QString() : QStringLiteral("circle"),
                    .iconColor = drawerColor(definition->theme.colorScheme.primary),
                    .suffix = {},
                    .textStyle = theme().textTheme.bodyMedium,
                    .accentColor = drawerColor(theme().colorScheme.primary),
                },
        });
    }
    AnchoredDropdownOptions options;
    options.menuKey = menuKey;
    options.menuWidth = menuWidth;
    options.itemHeight = menuItemHeight;
    // With focusFirstOption set, focus starts on the catalog's first theme; otherwise it starts on
    // the active one.
    const std::optional<AppThemeId> focused =
        focusFirstOption ? AppThemeCatalog::all().front()->id : currentId;
    whenFinished(this,
                 showAnchoredDropdownMenu<AppThemeId>(anchor, QStringLiteral("Theme menu"), this,
                                                      std::move(entries), options, focused),
                 [this](QFuture<std::optional<AppThemeId>> chosen) {
                     // value_or(nullopt) folds a future with no result and a dismissed menu into
                     // the same empty value.
                     const std::optional<AppThemeId> id =
                         resultOf(std::move(chosen)).value_or(std::nullopt);
                     // A choice that arrives after the drawer has hidden the row is ignored.
                     if (id && isVisible())
                         m_themes.selectTheme(*id);
                 });
}

DrawerBackgroundImageSelectorTile::DrawerBackgroundImageSelectorTile(
    DrawerMenuSelectorController& selector, AppBackgroundImageSelection& backgrounds, Clock& clock,
    const AppThemeData& theme, QWidget* parent)
    : DrawerMenuTile(
          {
              .title = QStringLiteral("Background image"),
              .subtitle = {},
              .iconName = QStringLiteral("image"),
              .badgeStart = drawerColor(appNeutralGradientGlow(theme).start),
              .badgeEnd = drawerColor(appNeutralGradientGlow(theme).end),
          },
          theme, parent)
    , m_selector(selector)
    , m_backgrounds(backgrounds)
    , m_clock(clock)
{
    setObjectName(key);
    refresh();
    connect(&backgrounds, &AppBackgroundImageSelection::changed, this,
            &DrawerBackgroundImageSelectorTile::refresh);
    connect(this, &QAbstractButton::clicked, this, [this] { showMenu(false); });
}

DrawerBackgroundImageSelectorTile::~DrawerBackgroundImageSelectorTile()
{
    m_selector.detach(*this);
}

void DrawerBackgroundImageSelectorTile::showEvent(QShowEvent* event)
{
    DrawerMenuTile::showEvent(event);
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            m_selector.attach(*this);
    });
}

void DrawerBackgroundImageSelectorTile::refresh()
{
    // A null image means no background picture is selected.
    const AppBackgroundImageDefinition* image = m_backgrounds.selectedImage();
    setSubtitle(image ? image->title + QStringLiteral(" is active")
                      : QStringLiteral("No background image is active"));
    delete m_chip;
    // The cast gives both branches the common type QWidget*.
    QWidget* preview =
        image ? static_cast<QWidget*>(new AppBackgroundImagePreviewSwatch(
                    *image, {30, 18}, drawerColor(theme().colorScheme.outlineVariant), 9))
              : new NoBackgroundSwatch(theme(), nullptr);
    m_chip = makeValueChip(preview, theme(), this);
    setTrailing(m_chip);
}

void DrawerBackgroundImageSelectorTile::showMenu(bool focusFirstOption)
{
    if (!isVisible())
        return;
    // Unlike the theme menu, this anchor is given in global screen coordinates.
    const QRect anchor(mapToGlobal(QPoint(0, 0)), size());
    whenFinished(
        this,
        showBackgroundImageDropdownMenu(*this,
                                        {.anchor = anchor,
                                         .focusFirstOption = focusFirstOption,
                                         .currentImageId = m_backgrounds.selectedImageId()},
                                        theme(), &m_clock),
        [this](QFuture<std::optional<AppBackgroundImageMenuSelection>> chosen) {
            const auto selection = resultOf(std::move(chosen)).value_or(std::nullopt);
            // As with the theme menu, a missing result, a dismissal or a hidden row changes
            // nothing.
            if (selection && isVisible())
                m_backgrounds.selectImage(selection->id);
        });
}

} // namespace vellora
