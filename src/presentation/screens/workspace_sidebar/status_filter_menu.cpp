/*
 * Shows the status-filter dropdown: a flowing section of quick-choice chips above one check-box
 * row per status, all of them editing a working copy of the filter. A row click toggles its status
 * and a chip click applies its shortcut. Both go through adopt, which refreshes every chip and row
 * from the copy and emits filterChanged only when the filter really changes. The menu filters key
 * presses on itself and on every option, closing on Escape or a dismiss chord and moving focus
 * with the arrows. showConversationStatusFilterMenu wraps the menu in an anchored surface and
 * places that surface again after every change.
 */
#include "presentation/screens/workspace_sidebar/status_filter_menu.h"

#include "core/dialog_status.h"
#include "presentation/screens/workspace_sidebar/status_filter_menu_geometry.h"
#include "presentation/screens/workspace_sidebar/status_filter_shortcut.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/anchored_dropdown_menu.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/conversation_status_dot.h"
#include "presentation/widgets/flow_layout.h"
#include "presentation/widgets/text_measurement.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace vellora {

namespace {

namespace filterMenuGeometry = StatusFilterMenuGeometry;

constexpr int filterRowDotSize = 10;
constexpr int filterRowDotGap = 10;
constexpr int filterRowCheckBoxSize = 18;

QColor filterMenuColor(quint32 argb)
{
    return QColor::fromRgba(argb);
}

QColor outlineVariantOf(const AppThemeData& theme)
{
    const quint32 outline = theme.colorScheme.outlineVariant;
    // An outlineVariant of 0 counts as unset and falls back to onSurface.
    return filterMenuColor(outline != 0 ? outline : theme.colorScheme.onSurface);
}

// The small label style at the weight a chip is drawn with: bold while it is active.
AppTextStyle chipTextStyle(const AppThemeData& theme, bool active)
{
    AppTextStyle style = theme.textTheme.labelSmall;
    style.weight = active ? 700 : 600;
    return style;
}

LaidOutText chipLabel(const QString& label, const QFont& base, const StatusFilterMenuLook& look,
                      bool active)
{
    const AppTextStyle style = chipTextStyle(look.theme, active);
    const QFont font = scaledTextFont(base, style, look.textScale);
    return LaidOutText(label, font, scaledLineHeight(style, font, look.textScale), {.maxLines = 1});
}

// Every chip is as tall as "Completed" in the section's regular weight.
int chipHeight(const QFont& base, const StatusFilterMenuLook& look)
{
    // Measuring one fixed sample at regular weight gives every chip the same height, bold or not.
    // The section's row height therefore does not depend on which chip is active.
    return int(std::ceil(chipLabel(QStringLiteral("Completed"), base, look, false).height())) +
           2 * filterMenuGeometry::chipVerticalInset;
}

int chipWidth(const QString& label, const QFont& base, const StatusFilterMenuLook& look,
              bool active)
{
    // Width, unlike height, follows the weight, so a chip grows when it turns bold.
    return int(std::ceil(chipLabel(label, base, look, active).width())) +
           2 * filterMenuGeometry::chipSideInset;
}

// A quick choice: a stadium-shaped button with its label, filled and in bold while the working
// copy selects exactly its statuses.
class ShortcutChip final : public QAbstractButton
{
public:
    ShortcutChip(const ConversationStatusFilterShortcut& shortcut, const StatusFilterMenuLook& look,
                 QWidget* parent)
        : QAbstractButton(parent)
        , m_look(look)
    {
        setObjectName(ConversationStatusFilterMenu::shortcutKeyPrefix + shortcut.key);
        setText(shortcut.label);
        setAccessibleName(shortcut.label);
        setFocusPolicy(Qt::StrongFocus);
        setCheckable(true);
    }

    void setActive(bool active)
    {
        if (active == isChecked())
            return;
        setChecked(active);
        // The bold label changes sizeHint, so the flow layout has to measure the chip again.
        updateGeometry();
    }

    QSize sizeHint() const override
    {
        return QSize(chipWidth(text(), font(), m_look, isChecked()), chipHeight(font(), m_look));
    }

protected:
    void nextCheckState() override
    {
        // The working copy decides what is active, not the click.
    }

    void paintEvent(QPaintEvent*) override
    {
        const AppThemeData& theme = m_look.theme;
        const AppThemeTokens& tokens = appThemeTokens(theme);
        const bool active = isChecked();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps a 1 px pen inside the widget. A radius of half the height
        // gives the stadium its round ends.
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = shape.height() / 2;
        painter.setPen(
            QPen(active ? filterMenuColor(tokens.activeFilterBorder) : outlineVariantOf(theme),
                 hasFocus() ? 2 : 1));
        painter.setBrush(active ? filterMenuColor(tokens.activeFilterBackground)
                                : QColor(Qt::transparent));
        painter.drawRoundedRect(shape, radius, radius);
        if (underMouse() || hasFocus()) {
            painter.setPen(Qt::NoPen);
            QColor wash = filterMenuColor(theme.colorScheme.primary);
            // An 8% primary wash over the normal fill marks hover or focus.
            wash.setAlphaF(0.08);
            painter.setBrush(wash);
            painter.drawRoundedRect(shape, radius, radius);
        }

        const LaidOutText label = chipLabel(text(), font(), m_look, active);
        painter.setPen(active ? filterMenuColor(tokens.activeFilterForeground)
                              : filterMenuColor(theme.colorScheme.primary));
        label.draw(painter,
                   QPointF((width() - label.width()) / 2, (height() - label.height()) / 2));
    }

private:
    StatusFilterMenuLook m_look;
};

// A status with its dot, its stored name and a check box that follows the working copy.
class StatusRow final : public QAbstractButton
{
public:
    StatusRow(const QString& status, const StatusFilterMenuLook& look, QWidget* parent)
        : QAbstractButton(parent)
        , m_theme(look.theme)
    {
        setObjectName(ConversationStatusFilterMenu::itemKeyPrefix + status);
        setText(status);
        setAccessibleName(status);
        setFocusPolicy(Qt::StrongFocus);
        setCheckable(true);
        setFixedSize(filterMenuGeometry::width, filterMenuGeometry::rowHeight);
        auto* dot = new ConversationStatusDot(filterRowDotSize, this);
        dot->setStatus(status, StatusColorResolver(look.statusColors));
        dot->setGeometry(filterMenuGeometry::sectionSideInset, (height() - filterRowDotSize) / 2,
                         filterRowDotSize, filterRowDotSize);
        // Clicks on the dot pass through to the row.
        dot->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void nextCheckState() override
    {
        // Ticked or not as the working copy says: the last status cannot be turned off.
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (underMouse() || hasFocus())
            painter.fillRect(rect(), palette().color(QPalette::Midlight));
        const int textLeft =
            filterMenuGeometry::sectionSideInset + filterRowDotSize + filterRowDotGap;
        // The check box sits at the right inset, and the status text stops 8 px before it.
        const QRect box(width() - filterMenuGeometry::sectionSideInset - filterRowCheckBoxSize,
                        (height() - filterRowCheckBoxSize) / 2, filterRowCheckBoxSize,
                        filterRowCheckBoxSize);
        painter.setPen(filterMenuColor(m_theme.colorScheme.onSurface));
        painter.drawText(QRect(textLeft, 0, box.left() - 8 - textLeft, height()),
                         Qt::AlignVCenter | Qt::AlignLeft, text());
        if (isChecked())
            app_icon::paint(painter, QRectF(box), u"check_box",
                            filterMenuColor(m_theme.colorScheme.primary));
        else
            app_icon::paint(painter, QRectF(box), u"check_box_outline_blank",
                            filterMenuColor(m_theme.hintColor));
    }

private:
    AppThemeData m_theme;
};

bool closesStatusFilterMenu(const QKeyEvent& key, const QList<QKeyCombination>& chords)
{
    if (key.key() == Qt::Key_Escape)
        return true;
    // Only these four modifiers take part, so an extra one such as the keypad flag does not stop a
    // chord from matching.
    const Qt::KeyboardModifiers chord = key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier |
                                                           Qt::AltModifier | Qt::ShiftModifier);
    return chords.contains(QKeyCombination(chord, Qt::Key(key.key())));
}

} // namespace

ConversationStatusFilterMenu::ConversationStatusFilterMenu(const ConversationStatusFilter& filter,
                                                           const StatusFilterMenuLook& look,
                                                           bool focusFirstOption, QWidget* parent)
    : QWidget(parent)
    , m_filter(filter)
    , m_look(look)
{
    setFocusPolicy(Qt::StrongFocus);
    // Filtering its own key presses lets the arrows and the closing keys work while the menu
    // itself has focus and no option does.
    installEventFilter(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, filterMenuGeometry::verticalPadding, 0,
                               filterMenuGeometry::verticalPadding);
    column->setSpacing(0);

    m_section = new QWidget(this);
    auto* chips =
        new FlowLayout(filterMenuGeometry::chipSpacing, filterMenuGeometry::chipSpacing, m_section);
    chips->setContentsMargins(
        filterMenuGeometry::sectionSideInset, filterMenuGeometry::sectionVerticalInset,
        filterMenuGeometry::sectionSideInset, filterMenuGeometry::sectionVerticalInset);
    const std::vector<ConversationStatusFilterShortcut>& shortcuts =
        ConversationStatusFilterShortcut::options();
    // The chips follow the order of options(), so m_chips[i] matches shortcuts[i], as refresh
    // relies on. The index is captured so the click can look up its shortcut later.
    for (int index = 0; index < int(shortcuts.size()); ++index) {
        auto* chip = new ShortcutChip(shortcuts[size_t(index)], look, m_section);
        chips->addWidget(chip);
        connect(chip, &QAbstractButton::clicked, this, [this, index] { applyShortcut(index); });
        m_chips.push_back(chip);
    }
    column->addWidget(m_section);

    // Rows follow the order of DialogStatus::all(), which refresh uses to index them.
    for (const QString& status : DialogStatus::all()) {
        auto* row = new StatusRow(status, look, this);
        column->addWidget(row);
        connect(row, &QAbstractButton::clicked, this, [this, status] { toggleStatus(status); });
        m_rows.push_back(row);
    }
    column->addStretch();

    // The chips come first and the rows after them. The arrow keys walk this order.
    m_options = m_chips;
    m_options.insert(m_options.end(), m_rows.begin(), m_rows.end());
    for (QAbstractButton* option : m_options)
        option->installEventFilter(this);
    refresh();

    // After the frame, once the layer is shown: the first chip, or the menu itself so that the
    // keys that close it and the arrows work from the start.
    QTimer::singleShot(0, this, [this, focusFirstOption] {
        if (focusFirstOption)
            m_chips.front()->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
    });
}

ConversationStatusFilterMenu::~ConversationStatusFilterMenu() = default;

QList<QKeyCombination> ConversationStatusFilterMenu::sidebarDismissChords()
{
    return {QKeyCombination(Qt::ControlModifier, Qt::Key_1),
            QKeyCombination(Qt::MetaModifier, Qt::Key_1)};
}

void ConversationStatusFilterMenu::setDismissChords(QList<QKeyCombination> chords)
{
    m_dismissChords = std::move(chords);
}

int ConversationStatusFilterMenu::estimatedShortcutSectionHeight(
    const QFont& base, const StatusFilterMenuLook& look, const ConversationStatusFilter& filter)
{
    // Estimates the height before any menu exists: each chip is measured at the weight it would
    // have for `filter`.
    std::vector<int> widths;
    for (const ConversationStatusFilterShortcut& shortcut :
         ConversationStatusFilterShortcut::options())
        widths.push_back(chipWidth(shortcut.label, base, look, shortcut.isActive(filter)));
    return filterMenuGeometry::shortcutSectionHeight(widths, chipHeight(base, look));
}

int ConversationStatusFilterMenu::shortcutSectionHeight() const
{
    // Asks the flow layout how tall the section gets at the menu's fixed width.
    return m_section->layout()->heightForWidth(filterMenuGeometry::width);
}

int ConversationStatusFilterMenu::menuHeight() const
{
    return filterMenuGeometry::menuHeight(shortcutSectionHeight());
}

void ConversationStatusFilterMenu::toggleStatus(const QString& status)
{
    adopt(m_filter.toggle(status));
}

void ConversationStatusFilterMenu::applyShortcut(int index)
{
    const std::vector<ConversationStatusFilterShortcut>& shortcuts =
        ConversationStatusFilterShortcut::options();
    if (index < 0 || index >= int(shortcuts.size()))
        return;
    // apply returns the filter the shortcut leads to, and adopt decides whether anything changed.
    adopt(shortcuts[size_t(index)].apply(m_filter));
    // A quick choice closes the menu, whether or not it changed the filter.
    emit closeRequested();
}

void ConversationStatusFilterMenu::adopt(const ConversationStatusFilter& filter)
{
    // An unchanged filter returns early: no refresh, no signal and so no new placement.
    if (filter == m_filter)
        return;
    m_filter = filter;
    refresh();
    emit filterChanged(m_filter);
}

void ConversationStatusFilterMenu::refresh()
{
    const std::vector<ConversationStatusFilterShortcut>& shortcuts =
        ConversationStatusFilterShortcut::options();
    for (size_t index = 0; index < m_chips.size(); ++index)
        static_cast<ShortcutChip*>(m_chips[index])->setActive(shortcuts[index].isActive(m_filter));
    for (size_t index = 0; index < m_rows.size(); ++index) {
        m_rows[index]->setChecked(m_filter.isSelected(DialogStatus::all()[qsizetype(index)]));
        m_rows[index]->update();
    }
}

bool ConversationStatusFilterMenu::handlesKey(QObject* watched, const QKeyEvent& key)
{
    // The closing keys are checked first, whichever object received the key.
    if (closesStatusFilterMenu(key, m_dismissChords)) {
        emit closeRequested();
        return true;
    }
    const auto option = std::ranges::find(m_options, watched);
    const bool onOption = option != m_options.end();
    const int count = int(m_options.size());
    switch (key.key()) {
    case Qt::Key_Down:
    case Qt::Key_Up: {
        const int step = key.key() == Qt::Key_Down ? 1 : -1;
        // Off an option, Down starts at index 0 and Up at count-1. On an option, the step moves
        // one place, and clamping keeps focus at either end: Down on the last option stays there.
        const int from = onOption ? int(option - m_options.begin()) : (step > 0 ? -1 : count);
        const int next = std::clamp(from + step, 0, count - 1);
        m_options[size_t(next)]->setFocus(Qt::TabFocusReason);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter clicks the focused option through the same path as the mouse. Off an option the
        // key is not consumed.
        if (onOption)
            (*option)->click();
        return onOption;
    default:
        return false;
    }
}

bool ConversationStatusFilterMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && handlesKey(watched, *static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

StatusFilterMenuHandle showConversationStatusFilterMenu(QWidget& context, const QRect& anchor,
                                                        const ConversationStatusFilter& filter,
                                                        const StatusFilterMenuLook& look,
                                                        bool focusFirstOption,
                                                        const QList<QKeyCombination>& dismissChords)
{
    QWidget* window = context.window();
    // The menu is built without a parent and given to the surface below.
    auto* menu = new ConversationStatusFilterMenu(filter, look, focusFirstOption);
    menu->setDismissChords(dismissChords);
    menu->setFont(window->font());
    // The anchor is in global coordinates. Only its corner is mapped into the window, and its size
    // is kept.
    const QRect inWindow(window->mapFromGlobal(anchor.topLeft()), anchor.size());
    // Placed by the height the card is laid out at, so the last row never leaves the window.
    const auto placed = [window, inWindow, menu] {
        // Each call reads the menu's current height, so the later placement after a filter change
        // uses the new chip wrapping.
        return filterMenuGeometry::place(window->size(), inWindow, menu->menuHeight());
    };
    auto* surface =
        new AnchoredDropdownSurface(window, placed(), ConversationStatusFilterMenu::label, menu,
                                    ConversationStatusFilterMenu::menuKey);
    QObject::connect(menu, &ConversationStatusFilterMenu::closeRequested, surface,
                     [surface] { surface->close(std::nullopt); });
    // A status ticked in the menu may make its chip bold and wrap the chips onto another row.
    QObject::connect(menu, &ConversationStatusFilterMenu::filterChanged, surface,
                     [surface, placed] { surface->surface()->setGeometry(placed()); });
    return {surface, menu};
}

} // namespace vellora

#include "moc_status_filter_menu.cpp"
