/*
 * Shows the quick search as a floating panel in the top-right corner of its parent. The first row
 * holds three chips: a badge, an Escape hint and a match counter. The second row holds the search
 * field inside a control shell, followed by previous, next and close buttons; both rows are flow
 * layouts. The field is bound to the service's query controller, and every change of the service
 * or the query runs refresh, which updates the counter, mode buttons, navigation buttons,
 * visibility and position. The overlay filters its parent's events to follow resizes, and the
 * field's events to turn Escape into closing and Enter into match navigation.
 */
#include "presentation/screens/workspace_quick_search/quick_search_overlay.h"

#include "application/services/workspace_quick_search_service.h"
#include "core/utils/text_editing_controller.h"
#include "presentation/screens/workspace_quick_search/quick_search_chip.h"
#include "presentation/screens/workspace_search/desktop_sidebar_control_shell.h"
#include "presentation/screens/workspace_search/line_edit_text_binding.h"
#include "presentation/screens/workspace_search/search_field_icon_slot.h"
#include "presentation/screens/workspace_search/search_mode_buttons.h"
#include "presentation/screens/workspace_search/search_toolbar_button.h"
#include "presentation/widgets/flow_layout.h"
#include "presentation/widgets/surface_shadow.h"
#include "presentation/widgets/text_measurement.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace vellora {

namespace {

const QString badgeText = QStringLiteral("Quick search active");
const QString escapeText = QStringLiteral("Esc to close");
const QString fieldHint = QStringLiteral("Quick search");
constexpr int fieldIconSize = 16;
constexpr int modeButtonsEndMargin = 4;
constexpr int navigationIconSize = 20;

bool isEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// The field's own fill inside the control frame's outline.
class QuickSearchFieldFill final : public QWidget
{
public:
    using QWidget::QWidget;

    // Repaints at once; called from setTheme with the palette's field fill.
    void setFill(quint32 fill)
    {
        m_fill = fill;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(m_fill));
        // Concentric with the frame's corners, two pixels inside its outline.
        const qreal radius = DesktopSidebarControlShell::cornerRadius - 2;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }

private:
    quint32 m_fill = 0;
};

// The rows are built before setTheme because setTheme styles every child. The closing refresh sets
// the first visibility and position from the service.
QuickSearchOverlay::QuickSearchOverlay(WorkspaceQuickSearchService& service, Clock& clock,
                                       std::function<void()> closeAction, const AppThemeData& theme,
                                       QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_closeAction(std::move(closeAction))
{
    setObjectName(QStringLiteral("workspaceQuickSearchOverlay"));
    setAccessibleName(badgeText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(panelPadding, panelPadding, panelPadding, panelPadding);
    layout->setSpacing(rowGap);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(buildFirstRow());
    layout->addWidget(buildSecondRow(clock));
    m_shadow = std::make_unique<SurfaceShadow>(this);

    new LineEditTextBinding(*m_field, service.queryController());
    m_field->installEventFilter(this);
    // Without a parent, nothing triggers place on resize and place returns at once.
    if (parent)
        parent->installEventFilter(this);
    connect(&service, &WorkspaceQuickSearchService::changed, this, &QuickSearchOverlay::refresh);
    connect(&service.queryController(), &TextEditingController::changed, this,
            &QuickSearchOverlay::refresh);
    // Focus is followed app-wide because it can leave the field for any widget; the shell's
    // focused look depends on it.
    connect(qApp, &QApplication::focusChanged, this, &QuickSearchOverlay::onFocusChanged);
    setTheme(theme);
    refresh();
}

QuickSearchOverlay::~QuickSearchOverlay()
{
    // The field goes with the children, and the focus it leaves would reach a half-destroyed bar.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

QWidget* QuickSearchOverlay::buildFirstRow()
{
    auto* row = new QWidget;
    // Flow layouts let the chips and controls wrap onto more lines when the panel is narrow.
    auto* flow = new FlowLayout(itemGap, itemGap, row);
    flow->setContentsMargins(0, 0, 0, 0);
    m_badge = new QuickSearchChip;
    m_escapeChip = new QuickSearchChip;
    m_counter = new QuickSearchChip;
    m_counter->setObjectName(QStringLiteral("workspaceQuickSearchCounter"));
    flow->addWidget(m_badge);
    flow->addWidget(m_escapeChip);
    flow->addWidget(m_counter);
    // The glow is attached to the badge; setTheme sizes its corner from the badge's height.
    m_badgeGlow = std::make_unique<SurfaceShadow>(m_badge);
    return row;
}

QWidget* QuickSearchOverlay::buildSecondRow(Clock& clock)
{
    auto* row = new QWidget;
    auto* flow = new FlowLayout(itemGap, itemGap, row);
    flow->setContentsMargins(0, 0, 0, 0);

    auto* fill = new QuickSearchFieldFill;
    fill->setCursor(Qt::IBeamCursor);
    auto* fieldLayout = new QHBoxLayout(fill);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    fieldLayout->setSpacing(0);
    m_searchIcon = new SearchFieldIconSlot(30, fieldIconSize);
    fieldLayout->addWidget(m_searchIcon);
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("workspaceQuickSearchField"));
    m_field->setPlaceholderText(fieldHint);
    m_field->setAccessibleName(fieldHint);
    m_field->setFrame(false);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    fieldLayout->addWidget(m_field, 1);
    m_modeButtons = new SearchModeButtons(true, 18, SearchModeButtons::Toggles::shown, fill);
    // The end margin keeps the mode buttons off the frame's right edge.
    m_modeButtons->layout()->setContentsMargins(0, 0, modeButtonsEndMargin, 0);
    fieldLayout->addWidget(m_modeButtons);
    connect(m_modeButtons, &SearchModeButtons::clearRequested, this,
            [this] { m_service.queryController().clear(); });
    connect(m_modeButtons, &SearchModeButtons::caseSensitiveToggleRequested, &m_service,
            &WorkspaceQuickSearchService::toggleCaseSensitiveMode);
    connect(m_modeButtons, &SearchModeButtons::wholeWordToggleRequested, &m_service,
            &WorkspaceQuickSearchService::toggleWholeWordMode);
    connect(m_modeButtons, &SearchModeButtons::regexToggleRequested, &m_service,
            &WorkspaceQuickSearchService::toggleRegexMode);
    m_fieldFill = fill;

    m_shell = new DesktopSidebarControlShell(clock);
    m_shell->setChild(fill);
    flow->addWidget(m_shell);

    m_previousButton = addNavigationButton(QStringLiteral("arrow_upward"), previousToolTip, row);
    m_nextButton = addNavigationButton(QStringLiteral("arrow_downward"), nextToolTip, row);
    m_closeButton = addNavigationButton(QStringLiteral("close"), closeToolTip, row);
    connect(m_previousButton, &QAbstractButton::clicked, &m_service,
            &WorkspaceQuickSearchService::previousMatch);
    connect(m_nextButton, &QAbstractButton::clicked, &m_service,
            &WorkspaceQuickSearchService::nextMatch);
    // A close button with no close action does nothing.
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] {
        if (m_closeAction)
            m_closeAction();
    });
    return row;
}

SearchToolbarButton* QuickSearchOverlay::addNavigationButton(const QString& icon,
                                                             const QString& toolTip, QWidget* row)
{
    auto* button = new SearchToolbarButton(SearchToolbarButton::Content::icon, icon, toolTip,
                                           navigationIconSize);
    // row's layout is the flow layout created in buildSecondRow, so the buttons follow the shell.
    row->layout()->addWidget(button);
    return button;
}

void QuickSearchOverlay::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    m_palette = QuickSearchOverlayPalette::resolve(theme);
    const AppTextTheme& text = theme.textTheme;

    m_badge->setLook({badgeText, QStringLiteral("search"), m_palette.badgeGradient.start,
                      m_palette.badgeGradient.end, std::nullopt, m_palette.badgeForeground,
                      text.labelMedium.withWeight(700), std::nullopt});
    // A corner radius of half the badge's height matches the pill the chip paints, so the glow
    // follows its rounded ends.
    m_badgeGlow->setShadows({{m_palette.badgeGradient.glow, 14, 0, {0, 4}}},
                            m_badge->sizeHint().height() / 2.0);
    m_escapeChip->setLook({escapeText, QString(), m_palette.escapeChip.fill, std::nullopt,
                           m_palette.escapeChip.border, m_palette.escapeChip.foreground,
                           text.labelMedium.withWeight(600), std::nullopt});

    m_searchIcon->setColor(QColor::fromRgba(m_palette.fieldIcon));
    m_fieldFill->setFill(m_palette.fieldFill);
    m_field->setFont(scaledTextFont(QGuiApplication::font(), text.bodyMedium.withWeight(700), 1));
    // The field is transparent and frameless so that the field fill, painted behind it, shows
    // through.
    m_field->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    QPalette fieldPalette = m_field->palette();
    fieldPalette.setColor(QPalette::Text, QColor::fromRgba(theme.colorScheme.onSurface));
    fieldPalette.setColor(QPalette::PlaceholderText, QColor::fromRgba(theme.hintColor));
    m_field->setPalette(fieldPalette);
    m_modeButtons->setTheme(theme);
    m_shell->setTheme(theme);
    m_shell->setAccentColor(m_palette.accent);

    const SearchToolbarButtonColors buttonColors{
        m_palette.buttons.fill, m_palette.buttons.foreground, m_palette.buttons.border};
    for (SearchToolbarButton* button : {m_previousButton, m_nextButton, m_closeButton}) {
        button->setTheme(theme);
        button->setColors(buttonColors);
    }
    m_shadow->setShadows({m_palette.panelShadow}, cornerRadius);
    // Chip looks and fonts may have changed size, so the counter is refreshed and the panel placed
    // again.
    refreshCounter();
    place();
    update();
}

// An error from the matcher takes priority over the count. With three matches and the first one
// active (index 0), the text is "1 of 3". No matches reads "No matches" once there is a query, and
// "Type to search" before.
QString QuickSearchOverlay::counterText(const WorkspaceQuickSearchService& service)
{
    if (service.matcherError())
        return *service.matcherError();
    const qsizetype count = service.matches().size();
    if (count > 0)
        return QStringLiteral("%1 of %2").arg(service.activeMatchListIndex() + 1).arg(count);
    if (service.hasQuery())
        return QStringLiteral("No matches");
    return QStringLiteral("Type to search");
}

void QuickSearchOverlay::refreshCounter()
{
    // A matcher error switches the counter to its error colours.
    const QuickSearchChipColors& colors =
        m_service.matcherError() ? m_palette.errorCounterChip : m_palette.counterChip;
    // The width cap makes a long error message elide inside the chip instead of widening the
    // panel.
    m_counter->setLook({counterText(m_service), QString(), colors.fill, std::nullopt, colors.border,
                        colors.foreground, m_theme.textTheme.labelMedium.withWeight(700),
                        qreal(counterTextMaxWidth)});
}

void QuickSearchOverlay::refresh()
{
    refreshCounter();
    m_modeButtons->showState({m_service.hasQuery(), m_service.isCaseSensitive(),
                              m_service.isWholeWord(), m_service.isRegexMode()});
    // Navigation is enabled only from two matches up; with one there is no other match to move to.
    const bool canMove = m_service.matches().size() >= 2;
    m_previousButton->setEnabled(canMove);
    m_nextButton->setEnabled(canMove);
    const bool visible = m_service.isVisible();
    // Hidden, not invisible: the area it floats over may not be shown yet.
    if (visible == isHidden()) {
        setVisible(visible);
        if (visible)
            raise();
    }
    place();
}

// The field takes the area's width less four edge gaps, held between minFieldWidth and
// maxFieldWidth. The panel takes its layout's preferred width, but no more than the area less two
// edge gaps, and sits that far from the right and top edges.
void QuickSearchOverlay::place()
{
    const QWidget* area = parentWidget();
    if (!area || !m_service.isVisible())
        return;
    const int areaWidth = area->width();
    m_shell->setFixedWidth(std::clamp(areaWidth - 4 * edgeGap, minFieldWidth, maxFieldWidth));
    QLayout* panel = layout();
    // Invalidated so that the size hint reflects the shell's new fixed width.
    panel->invalidate();
    const int width = std::min(panel->sizeHint().width(), std::max(0, areaWidth - 2 * edgeGap));
    // Flow layouts give a height for the chosen width, so a narrow panel grows taller as the rows
    // wrap.
    const int height =
        panel->hasHeightForWidth() ? panel->totalHeightForWidth(width) : panel->sizeHint().height();
    setGeometry(areaWidth - edgeGap - width, edgeGap, width, height);
    // A chip that changed its text in a panel of the same size is placed now, not after the
    // next event round, so that it never paints its new text in its old width.
    for (QWidget* row : {m_badge->parentWidget(), m_shell->parentWidget()})
        row->layout()->activate();
}

void QuickSearchOverlay::focusField()
{
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

bool QuickSearchOverlay::fieldHasFocus() const
{
    return m_field->hasFocus();
}

void QuickSearchOverlay::onFocusChanged()
{
    // Called on any focus change in the application, wherever focus came from or went.
    m_shell->setFocused(fieldHasFocus());
}

// Escape is consumed even without a close action. Enter or Return moves to the next match, Shift
// with either moves back, and every other key goes on to the field.
bool QuickSearchOverlay::handleFieldKey(const QKeyEvent& key)
{
    if (key.key() == Qt::Key_Escape) {
        if (m_closeAction)
            m_closeAction();
        return true;
    }
    if (isEnterKey(key.key())) {
        if (key.modifiers().testFlag(Qt::ShiftModifier))
            m_service.previousMatch();
        else
            m_service.nextMatch();
        return true;
    }
    return false;
}

bool QuickSearchOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // The parent's resize places the panel again and still reaches the parent.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        place();
        return false;
    }
    // Events of other watched objects go to the base class unchanged.
    if (watched != m_field)
        return QWidget::eventFilter(watched, event);
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (event->type() == QEvent::ShortcutOverride) {
        // The field's keys come before the window's shortcuts of the same keys.
        if (key->key() == Qt::Key_Escape || isEnterKey(key->key()))
            event->accept();
        // Accepting the override only keeps the key from becoming a shortcut; it still arrives
        // here as a KeyPress.
        return false;
    }
    // A held key acts once: repeats go on to the field, which ignores them.
    return !key->isAutoRepeat() && handleFieldKey(*key);
}

void QuickSearchOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border is inset by half its width so its stroke stays inside the widget. The fill runs
    // diagonally from the top-left colour to the bottom-right one.
    const qreal inset = borderWidth / 2;
    const QRectF panel = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QLinearGradient gradient(panel.topLeft(), panel.bottomRight());
    gradient.setColorAt(0, QColor::fromRgba(m_palette.panelGradientTopLeft));
    gradient.setColorAt(1, QColor::fromRgba(m_palette.panelGradientBottomRight));
    painter.setBrush(gradient);
    painter.setPen(QPen(QColor::fromRgba(m_palette.panelBorder), borderWidth));
    painter.drawRoundedRect(panel, cornerRadius, cornerRadius);
}

} // namespace vellora
