/*
 * Builds the background picture dropdown: a scrollable column with a painted "None" row, then one
 * outlined, collapsible section per catalogue category holding a header button and its picture
 * rows. BackgroundImageMenuContent keeps the set of open categories and filters every row and
 * header for focus and keys. It reports a pick through chosen and Escape through dismissed.
 * showBackgroundImageDropdownMenu puts the content in an anchored surface and turns a choice into
 * an integer index for the surface's close. On finished it turns that index back into a selection,
 * gives the focus back and completes the returned future. Sections animate their open share only
 * when a clock is given.
 */
#include "presentation/screens/workspace_pane/background_image_menu.h"

#include "presentation/screens/workspace_pane/app_background_image_preview_swatch.h"
#include "presentation/theme/app_text_font.h"
#include "presentation/widgets/anchored_dropdown_menu.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/clock_animation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPromise>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace vellora {

// The menu's parts; a named namespace, since the content's sections hold them.
namespace background_image_menu_parts {

// Row geometry in pixels: padding at both row ends, gap between swatch and text, side of the check
// mark, section corner radius, header height.
constexpr int backgroundMenuRowPadding = 12;
constexpr int backgroundMenuSwatchGap = 10;
constexpr int backgroundMenuCheckSize = 16;
constexpr int backgroundMenuSectionRadius = 12;
constexpr int backgroundMenuHeaderHeight = 44;

// Theme colours arrive as packed ARGB values; fromRgba keeps their alpha.
QColor backgroundMenuColor(quint32 argb)
{
    return QColor::fromRgba(argb);
}

// Lower-case word for object names; space, and any value the switch does not list, falls through
// to "space".
QString categoryKeyWord(AppBackgroundImageCategory category)
{
    switch (category) {
    case AppBackgroundImageCategory::abstracts:
        return QStringLiteral("abstract");
    case AppBackgroundImageCategory::nature:
        return QStringLiteral("nature");
    case AppBackgroundImageCategory::space:
        break;
    }
    return QStringLiteral("space");
}

// What the menu's rows paint with, taken from the theme once.
struct BackgroundMenuLook
{
    QColor primary;
    QColor text;
    QColor hint;
    QColor outlineVariant;
    QColor surface;
    QColor focusOverlay;
    QColor hoverOverlay;
    AppTextStyle titleStyle;
    AppTextStyle descriptionStyle;
    AppTextStyle headerStyle;

    // Focus and hover overlays are the on-surface colour at 12% and 8% alpha, so a focused row
    // reads stronger than a hovered one; descriptions get line height 1.2 so their two lines fit
    // the fixed row.
    static BackgroundMenuLook of(const AppThemeData& theme)
    {
        const QColor onSurface = backgroundMenuColor(theme.colorScheme.onSurface);
        QColor focus = onSurface;
        focus.setAlphaF(0.12f);
        QColor hover = onSurface;
        hover.setAlphaF(0.08f);
        AppTextStyle description = theme.textTheme.bodySmall;
        description.height = 1.2;
        return {
            .primary = backgroundMenuColor(theme.colorScheme.primary),
            .text = onSurface,
            .hint = backgroundMenuColor(theme.hintColor),
            .outlineVariant = backgroundMenuColor(theme.colorScheme.outlineVariant),
            .surface = backgroundMenuColor(theme.colorScheme.surface),
            .focusOverlay = focus,
            .hoverOverlay = hover,
            .titleStyle = theme.textTheme.labelLarge,
            .descriptionStyle = description,
            .headerStyle = theme.textTheme.labelLarge,
        };
    }
};

// A row of the menu drawn by itself: "None" or one picture. Its title and description are
// painted (one line each, the description cut with an ellipsis); a picture's swatch is a child.
class BackgroundMenuOption : public QAbstractButton
{
public:
    BackgroundMenuOption(const QString& title, const QString& description, bool selected,
                         const BackgroundMenuLook& look, QWidget* parent)
        : QAbstractButton(parent)
        , m_title(title)
        , m_description(description)
        , m_look(look)
    {
        // Every row is exactly itemHeight tall, which Section relies on when it sizes its picture
        // column as count × itemHeight.
        setFixedHeight(BackgroundImageMenuContent::itemHeight);
        setFocusPolicy(Qt::StrongFocus);
        // The selected row reads out as checked.
        setCheckable(selected);
        setChecked(selected);
        setText(title);
        setAccessibleName(title);
        setAccessibleDescription(description);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Focus wins over hover, and the overlay is filled first so text, check and leading swatch
        // lie on top of it.
        if (hasFocus())
            painter.fillRect(rect(), m_look.focusOverlay);
        else if (underMouse())
            painter.fillRect(rect(), m_look.hoverOverlay);

        // Text starts after the swatch: 12 + 38 + 10 = 60 px from the left, the same for the drawn
        // "None" box and a picture's child swatch.
        const qreal textLeft = backgroundMenuRowPadding +
                               BackgroundImageMenuContent::swatchSize.width() +
                               backgroundMenuSwatchGap;
        // A checked row gives up 16 + 8 px on the right for the check mark; in a row 280 px wide
        // the text ends at 280 − 12 − 24 = 244.
        const qreal textRight =
            width() - backgroundMenuRowPadding - (isChecked() ? backgroundMenuCheckSize + 8 : 0);
        // Clamped so a very narrow row elides to nothing rather than to a negative width.
        const qreal textWidth = std::max<qreal>(0, textRight - textLeft);

        AppTextStyle titleStyle = m_look.titleStyle;
        // The checked row's title is drawn bolder as well as in the primary colour.
        titleStyle.weight = isChecked() ? 700 : 600;
        const QFont titleFont = appTextFont(font(), titleStyle);
        const QFont descriptionFont = appTextFont(font(), m_look.descriptionStyle);
        const qreal titleHeight = appLineHeight(titleStyle, titleFont);
        const qreal descriptionHeight = appLineHeight(m_look.descriptionStyle, descriptionFont);
        // Centres the title and description block vertically in the row.
        const qreal top = (height() - titleHeight - descriptionHeight) / 2;

        painter.setFont(titleFont);
        painter.setPen(isChecked() ? m_look.primary : m_look.text);
        painter.drawText(QRectF(textLeft, top, textWidth, titleHeight),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(titleFont).elidedText(m_title, Qt::ElideRight, textWidth));
        painter.setFont(descriptionFont);
        painter.setPen(m_look.hint);
        painter.drawText(
            QRectF(textLeft, top + titleHeight, textWidth, descriptionHeight),
            Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(descriptionFont).elidedText(m_description, Qt::ElideRight, textWidth));

        if (isChecked()) {
            const QRectF mark(width() - backgroundMenuRowPadding - backgroundMenuCheckSize,
                              (height() - backgroundMenuCheckSize) / 2.0, backgroundMenuCheckSize,
                              backgroundMenuCheckSize);
            app_icon::paint(painter, mark, u"check", m_look.primary);
        }
        // Painted last, so the "None" box lies over the hover or focus overlay.
        paintLeading(painter);
    }

    // The "None" row's empty swatch; a picture's swatch is a child widget.
    virtual void paintLeading(QPainter&) {}

    // The swatch box is centred vertically: in a 56 px row a 24 px swatch starts at (56 − 24) / 2
    // = 16.
    QRectF swatchBox() const
    {
        const QSize size = BackgroundImageMenuContent::swatchSize;
        return QRectF(backgroundMenuRowPadding, (height() - size.height()) / 2.0, size.width(),
                      size.height());
    }

    const BackgroundMenuLook& look() const { return m_look; }

private:
    QString m_title;
    QString m_description;
    BackgroundMenuLook m_look;
};

class BackgroundMenuNoneOption final : public BackgroundMenuOption
{
public:
    BackgroundMenuNoneOption(bool selected, const BackgroundMenuLook& look, QWidget* parent)
        : BackgroundMenuOption(
              QStringLiteral("None"),
              QStringLiteral("Use the plain theme background without a wallpaper."), selected, look,
              parent)
    {
        setObjectName(BackgroundImageMenuContent::noneKey);
    }

protected:
    void paintLeading(QPainter& painter) override
    {
        // Inset by half a pixel so the 1 px pen falls on whole pixels inside the box.
        const QRectF box = swatchBox().adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor accent = isChecked() ? look().primary : look().outlineVariant;
        painter.setPen(QPen(accent, 1));
        painter.setBrush(look().surface);
        painter.drawRoundedRect(box, 8, 8);
        // A 14x14 icon centred in the box.
        const QRectF icon(box.center() - QPointF(7, 7), QSizeF(14, 14));
        app_icon::paint(painter, icon, u"block", isChecked() ? look().primary : look().hint);
    }
};

class BackgroundMenuImageOption final : public BackgroundMenuOption
{
public:
    BackgroundMenuImageOption(const AppBackgroundImageDefinition& definition, bool selected,
                              const BackgroundMenuLook& look, QWidget* parent)
        : BackgroundMenuOption(definition.title, definition.description, selected, look, parent)
        , m_id(definition.id)
    {
        setObjectName(QStringLiteral("drawerBackgroundImageMenuItem-") + storageKey(definition.id));
        auto* swatch = new AppBackgroundImagePreviewSwatch(
            definition, BackgroundImageMenuContent::swatchSize, look.outlineVariant,
            AppBackgroundImagePreviewSwatch::defaultBorderRadius, this);
        // Placed on the swatch box; resizeEvent places it again because the box's top depends on
        // the row height.
        swatch->move(swatchBox().topLeft().toPoint());
    }

    AppBackgroundImageId id() const { return m_id; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        BackgroundMenuOption::resizeEvent(event);
        // Looks up the swatch among the children rather than keeping a pointer to it.
        if (auto* swatch = findChild<AppBackgroundImagePreviewSwatch*>())
            swatch->move(swatchBox().topLeft().toPoint());
    }

private:
    AppBackgroundImageId m_id;
};

// The header of a section: its title, how many pictures it holds, and whether it is open.
class BackgroundMenuSectionHeader final : public QAbstractButton
{
public:
    // The picture count is turned into text once, since a section's images do not change after
    // construction.
    BackgroundMenuSectionHeader(const AppBackgroundImageSectionDefinition& section,
                                const BackgroundMenuLook& look, QWidget* parent)
        : QAbstractButton(parent)
        , m_count(QString::number(section.images.size()))
        , m_look(look)
    {
        setObjectName(QStringLiteral("drawerBackgroundImageSectionHeader-") +
                      categoryKeyWord(section.category));
        setText(section.title);
        setAccessibleName(section.title);
        setFixedHeight(backgroundMenuHeaderHeight);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
    }

    void setExpanded(bool expanded)
    {
        m_expanded = expanded;
        // The accessible description carries the open state, which is otherwise shown only by the
        // arrow icon.
        setAccessibleDescription(expanded ? QStringLiteral("Expanded")
                                          : QStringLiteral("Collapsed"));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The overlay is inset by 1 px with a radius 1 smaller, so it stays inside the section's
        // painted outline.
        if (hasFocus() || underMouse()) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1),
                                 backgroundMenuSectionRadius - 1, backgroundMenuSectionRadius - 1);
            painter.fillPath(shape, hasFocus() ? m_look.focusOverlay : m_look.hoverOverlay);
        }
        AppTextStyle titleStyle = m_look.headerStyle;
        titleStyle.weight = 700;
        const QFont titleFont = appTextFont(font(), titleStyle);
        const QFontMetricsF metrics(titleFont);
        const qreal iconSize = 20;
        const qreal iconLeft = width() - backgroundMenuRowPadding - iconSize;
        painter.setFont(titleFont);
        painter.setPen(m_look.text);
        // The title's width is measured so the count can follow it 8 px later instead of at a
        // fixed column.
        const qreal titleWidth = metrics.horizontalAdvance(text());
        painter.drawText(QRectF(backgroundMenuRowPadding, 0, titleWidth + 1, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
        painter.setFont(appTextFont(font(), m_look.descriptionStyle));
        painter.setPen(m_look.hint);
        const qreal countLeft = backgroundMenuRowPadding + titleWidth + 8;
        // The count's box ends where the arrow icon begins and is clamped at zero width.
        painter.drawText(QRectF(countLeft, 0, std::max<qreal>(0, iconLeft - countLeft), height()),
                         Qt::AlignLeft | Qt::AlignVCenter, m_count);
        app_icon::paint(painter, QRectF(iconLeft, (height() - iconSize) / 2, iconSize, iconSize),
                        m_expanded ? u"expand_less" : u"expand_more", m_look.hint);
    }

private:
    QString m_count;
    BackgroundMenuLook m_look;
    bool m_expanded = false;
};

// The answer of a closed surface as its index: 0 for no picture, else the picture's id plus 1.
int selectionIndex(const AppBackgroundImageMenuSelection& selection)
{
    // Encodes the choice as a non-negative int for the surface: no picture gives 0, a picture
    // whose id converts to 3 gives 4.
    return selection.id ? int(*selection.id) + 1 : 0;
}

AppBackgroundImageMenuSelection selectionOfIndex(int index)
{
    // Inverse of selectionIndex; 0 or any negative index means no picture.
    if (index <= 0)
        return {};
    return {AppBackgroundImageId(index - 1)};
}

} // namespace background_image_menu_parts

using namespace background_image_menu_parts;

// One outlined section: its header and, while open, its pictures. Opening and closing move the
// height of the pictures' column on the clock, the column held at its top.
class BackgroundImageMenuContent::Section final : public QWidget
{
public:
    // m_items keeps its full height inside m_clip, and only m_clip's height changes, so a
    // half-open section shows the top of its pictures and cuts the rest.
    Section(const AppBackgroundImageSectionDefinition& definition,
            std::optional<AppBackgroundImageId> current, bool expanded,
            const BackgroundMenuLook& look, Clock* clock, QWidget* parent)
        : QWidget(parent)
        , m_category(definition.category)
        , m_outline(look.outlineVariant)
        , m_header(new BackgroundMenuSectionHeader(definition, look, this))
        , m_clip(new QWidget(this))
        , m_items(new QWidget(m_clip))
    {
        // Without a clock there is no animation, and setExpanded jumps straight to open or closed.
        if (clock) {
            m_animation = new ClockAnimation(*clock, expandDurationMs, this);
            QObject::connect(m_animation, &ClockAnimation::frame, this,
                             [this] { showOpenShare(); });
        }
        m_items->setObjectName(QStringLiteral("drawerBackgroundImageSection-") +
                               categoryKeyWord(definition.category));
        auto* itemColumn = new QVBoxLayout(m_items);
        itemColumn->setContentsMargins(0, 0, 0, 0);
        itemColumn->setSpacing(0);
        for (const AppBackgroundImageId id : definition.images) {
            auto* option = new BackgroundMenuImageOption(AppBackgroundImageCatalog::of(id),
                                                         current == id, look, m_items);
            itemColumn->addWidget(option);
            m_options.push_back(option);
        }
        // Fixed column height, e.g. 5 pictures × 56 = 280 px; the clip's height is a share of this
        // value.
        m_items->setFixedHeight(int(m_options.size()) * itemHeight);

        auto* column = new QVBoxLayout(this);
        // The 1 px margin keeps the header and rows inside the outline drawn in paintEvent.
        column->setContentsMargins(1, 1, 1, 1);
        column->setSpacing(0);
        column->addWidget(m_header);
        column->addWidget(m_clip);
        m_expanded = expanded;
        m_header->setExpanded(expanded);
        // The starting share is set directly, so a section never animates when the menu opens.
        m_openShare = expanded ? 1.0 : 0.0;
        showOpenShare();
    }

    AppBackgroundImageCategory category() const { return m_category; }
    BackgroundMenuSectionHeader* header() const { return m_header; }
    const std::vector<BackgroundMenuImageOption*>& options() const { return m_options; }
    bool isExpanded() const { return m_expanded; }

    void setExpanded(bool expanded)
    {
        // A repeated call is ignored, so it never restarts a running animation.
        if (expanded == m_expanded)
            return;
        m_expanded = expanded;
        m_header->setExpanded(expanded);
        // Remembers the current share so a reversal in mid-animation starts from where the column
        // stands, not from the far end.
        m_fromShare = m_openShare;
        if (!m_animation) {
            m_openShare = expanded ? 1.0 : 0.0;
            showOpenShare();
            return;
        }
        m_animation->start();
        // Applies the first frame at once instead of waiting for the clock's next tick.
        showOpenShare();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_outline, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                                backgroundMenuSectionRadius, backgroundMenuSectionRadius);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // m_items is a plain child of m_clip with no layout between them, so its width has to
        // follow the clip by hand.
        m_items->setFixedWidth(m_clip->width());
    }

private:
    void showOpenShare()
    {
        if (m_animation && m_animation->isRunning()) {
            const double target = m_expanded ? 1.0 : 0.0;
            // Interpolates from the share at the toggle toward the target: from 0.4 closing at
            // progress 0.5 gives 0.2, and a 280 px column then shows round(280 × 0.2) = 56 px.
            m_openShare = m_fromShare + (target - m_fromShare) * m_animation->progress();
        } else {
            m_openShare = m_expanded ? 1.0 : 0.0;
        }
        m_clip->setFixedHeight(int(std::round(m_items->height() * m_openShare)));
        // A closed section's pictures take neither the pointer nor the focus.
        m_items->setVisible(m_openShare > 0);
    }

    AppBackgroundImageCategory m_category;
    QColor m_outline;
    BackgroundMenuSectionHeader* m_header;
    QWidget* m_clip;
    QWidget* m_items;
    std::vector<BackgroundMenuImageOption*> m_options;
    ClockAnimation* m_animation = nullptr;
    bool m_expanded = false;
    double m_openShare = 0;
    double m_fromShare = 0;
};

BackgroundImageMenuContent::BackgroundImageMenuContent(
    std::optional<AppBackgroundImageId> currentImageId, bool focusFirstOption,
    const AppThemeData& theme, Clock* clock, QWidget* parent)
    : QWidget(parent)
{
    const BackgroundMenuLook look = BackgroundMenuLook::of(theme);
    // Only the current picture's category starts open, or abstracts when there is no picture.
    m_expanded.insert(currentImageId ? AppBackgroundImageCatalog::of(*currentImageId).category
                                     : AppBackgroundImageCategory::abstracts);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = dropdownMenuScrollArea(this);
    outer->addWidget(m_scroll);

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("drawerBackgroundImageMenuList"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(6, 6, 6, 8);
    layout->setSpacing(6);

    // "None" is checked only when no picture is current.
    auto* none = new BackgroundMenuNoneOption(!currentImageId, look, column);
    m_none = none;
    watchOption(none);
    layout->addWidget(none);
    for (const AppBackgroundImageSectionDefinition& definition :
         AppBackgroundImageCatalog::sections()) {
        auto* section = new Section(definition, currentImageId,
                                    m_expanded.contains(definition.category), look, clock, column);
        layout->addWidget(section);
        m_sections.push_back(section);
        watchOption(section->header());
        // The category is captured by value, so the lambda toggles every section with that
        // category.
        connect(section->header(), &QAbstractButton::clicked, this,
                [this, category = definition.category] { toggle(category); });
        for (BackgroundMenuImageOption* option : section->options()) {
            watchOption(option);
            connect(option, &QAbstractButton::clicked, this,
                    [this, id = option->id()] { emit chosen({id}); });
            // The current picture's row takes the first focus, unless the request asks for "None"
            // first.
            if (currentImageId == option->id() && !focusFirstOption)
                m_initialFocus = option;
        }
    }
    // The stretch keeps the rows at the top when the viewport is taller than the list.
    layout->addStretch(1);
    m_scroll->setWidget(column);
    connect(none, &QAbstractButton::clicked, this, [this] { emit chosen({}); });
    if (!m_initialFocus)
        m_initialFocus = none;

    // Focusing the content widget passes the focus on to the chosen entry.
    setFocusProxy(m_initialFocus);
    // Once the surface is laid out, the focused entry stands in the middle of the list.
    QPointer<QAbstractButton> first = m_initialFocus;
    // Deferred by one event loop turn; the QPointer skips the call when the entry was deleted in
    // the meantime.
    QTimer::singleShot(0, this, [first] {
        if (first)
            first->setFocus(Qt::OtherFocusReason);
    });
}

BackgroundImageMenuContent::~BackgroundImageMenuContent() = default;

bool BackgroundImageMenuContent::isExpanded(AppBackgroundImageCategory category) const
{
    return m_expanded.contains(category);
}

void BackgroundImageMenuContent::toggle(AppBackgroundImageCategory category)
{
    // Flips the category's membership in the open set, then tells the matching sections.
    const bool expand = !m_expanded.contains(category);
    if (expand)
        m_expanded.insert(category);
    else
        m_expanded.erase(category);
    for (Section* section : m_sections) {
        if (section->category() == category)
            section->setExpanded(expand);
    }
}

std::vector<QAbstractButton*> BackgroundImageMenuContent::focusOrder() const
{
    // Pictures of closed sections are left out, so the arrow keys skip hidden rows.
    std::vector<QAbstractButton*> order{m_none};
    for (const Section* section : m_sections) {
        order.push_back(section->header());
        if (!section->isExpanded())
            continue;
        order.insert(order.end(), section->options().begin(), section->options().end());
    }
    return order;
}

void BackgroundImageMenuContent::moveFocus(QAbstractButton* from, int step)
{
    const std::vector<QAbstractButton*> order = focusOrder();
    // A button that is not in the current order, such as a row in a section that just closed, does
    // not move the focus.
    const auto at = std::find(order.begin(), order.end(), from);
    if (at == order.end())
        return;
    // Position plus step, e.g. the third entry with Up gives index 1.
    const auto index = (at - order.begin()) + step;
    // Past either end the focus stays where it is.
    if (index < 0 || index >= qsizetype(order.size()))
        return;
    order[size_t(index)]->setFocus(Qt::TabFocusReason);
}

void BackgroundImageMenuContent::watchOption(QAbstractButton* option)
{
    // Every row and header is filtered by the content, which is how the keys and focus scrolling
    // reach it.
    option->installEventFilter(this);
}

bool BackgroundImageMenuContent::eventFilter(QObject* watched, QEvent* event)
{
    // Objects that are not buttons pass through untouched.
    auto* option = qobject_cast<QAbstractButton*>(watched);
    if (!option)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        // After the frame, when a section that just opened has its height: the focused entry
        // stands in the middle of the list where the list allows.
        QPointer<QAbstractButton> focused = option;
        QTimer::singleShot(0, this, [this, focused] {
            // Skips entries that were deleted or hidden, such as pictures of a section that closed
            // before the timer ran.
            if (!focused || !focused->isVisible())
                return;
            const QPoint inList = focused->mapTo(m_scroll->widget(), QPoint(0, 0));
            // Scroll value = top of the entry + half its height − half the viewport; an entry at y
            // 300, 56 tall, in a 400 px viewport gives 128, and the scroll bar clamps values
            // outside its range.
            m_scroll->verticalScrollBar()->setValue(inList.y() + focused->height() / 2 -
                                                    m_scroll->viewport()->height() / 2);
        });
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        // Handled keys return true so the button's own key handling does not also run.
        case Qt::Key_Down:
            moveFocus(option, 1);
            return true;
        case Qt::Key_Up:
            moveFocus(option, -1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // Activation clicks the button, so on a header it toggles the section and on a row it
            // emits chosen.
            option->click();
            return true;
        case Qt::Key_Escape:
            emit dismissed();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QFuture<std::optional<AppBackgroundImageMenuSelection>>
showBackgroundImageDropdownMenu(QWidget& context, const BackgroundImageMenuRequest& request,
                                const AppThemeData& theme, Clock* clock)
{
    QWidget* window = context.window();
    // Closed, the menu gives the focus back to where it was, as a popped route does.
    const QPointer<QWidget> focusBefore = QApplication::focusWidget();
    auto* content = new BackgroundImageMenuContent(request.currentImageId, request.focusFirstOption,
                                                   theme, clock);
    // The anchor arrives in global coordinates and is mapped into the window the surface opens in.
    const QRectF anchor(QPointF(window->mapFromGlobal(request.anchor.topLeft())),
                        QSizeF(request.anchor.size()));
    auto* surface = new AnchoredDropdownSurface(
        window, anchor, QStringLiteral("Background image menu"), content,
        QStringLiteral("drawerBackgroundImageMenu"), BackgroundImageMenuContent::menuWidth,
        BackgroundImageMenuContent::maxMenuHeight, /*alignEndToAnchor=*/true);
    QObject::connect(content, &BackgroundImageMenuContent::chosen, surface,
                     [surface](const AppBackgroundImageMenuSelection& selection) {
                         // The surface's close takes an int, so the selection is encoded by
                         // selectionIndex and decoded in finished.
                         surface->close(selectionIndex(selection));
                     });
    QObject::connect(content, &BackgroundImageMenuContent::dismissed, surface,
                     [surface] { surface->close(std::nullopt); });

    // Held by a shared pointer so the promise outlives this function for as long as the finished
    // handler keeps it.
    auto promise = std::make_shared<QPromise<std::optional<AppBackgroundImageMenuSelection>>>();
    promise->start();
    QObject::connect(surface, &AnchoredDropdownSurface::finished, surface,
                     [promise, focusBefore](std::optional<int> index) {
                         if (focusBefore)
                             focusBefore->setFocus(Qt::OtherFocusReason);
                         // An index means a choice, including "None" at 0; no index means a
                         // dismissal and yields an empty result.
                         promise->addResult(index ? std::optional(selectionOfIndex(*index))
                                                  : std::nullopt);
                         promise->finish();
                     });
    // The future completes only when the surface emits finished.
    return promise->future();
}

} // namespace vellora

#include "moc_background_image_menu.cpp"
