/*
 * Lays out the status colour page: a top bar with a back button and title, above a scrolling
 * column with the hero card, an explanation and the editor panel. The screen holds the selected
 * status, starting at DialogStatus::done, and turns the sections' signals into controller calls
 * for that status. The controller's changed signal, a new selection and a theme change all lead to
 * refresh. refresh builds a resolver from the controller's palette and hands it to both sections.
 * Back and Escape emit closeRequested.
 */
#include "presentation/status_colors/status_color_settings_screen.h"

#include "core/dialog_status.h"
#include "presentation/status_colors/status_color_editor_panel.h"
#include "presentation/status_colors/status_color_hero_card.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/status_colors/status_color_settings_controller.h"
#include "presentation/status_colors/status_color_text.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/theme/argb_color.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>

namespace vellora {

StatusColorSettingsScreen::StatusColorSettingsScreen(StatusColorSettingsController& controller,
                                                     const AppThemeData& theme, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_theme(theme)
    , m_selectedStatus(DialogStatus::done)
{
    setObjectName(QStringLiteral("status-color-settings-screen"));
    setFocusPolicy(Qt::StrongFocus);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // The top bar goes in first, and the scroll area is then added with stretch 1. So the bar
    // stays fixed while the column takes the remaining height.
    page->addWidget(buildTopBar());
    QBoxLayout* column = buildScrollingColumn(page);
    // The column's layout was created on the scroll area's content widget, so this gives the
    // parent for the sections.
    QWidget* content = column->parentWidget();

    m_heroCard = new StatusColorHeroCard(content);
    column->addWidget(m_heroCard);
    m_explanation = makeWrappingLabel(
        QStringLiteral("Pick whatever colors already match how you think about your workflow. "
                       "Changes apply immediately across lists, chips, separators, and the kanban "
                       "board."),
        content);
    m_explanation->setObjectName(QStringLiteral("status-color-explanation"));
    column->addWidget(m_explanation);
    m_editor = new StatusColorEditorPanel(content);
    column->addWidget(m_editor);
    column->addStretch(1);

    // setTheme comes last because it styles the labels and calls refresh, which fills the hero
    // card and editor; all of them must exist by then.
    connectSections();
    setTheme(theme);
}

QWidget* StatusColorSettingsScreen::buildTopBar()
{
    auto* topBar = new QWidget(this);
    auto* layout = new QHBoxLayout(topBar);
    layout->setContentsMargins(8, 6, 16, 6);
    auto* back = new QToolButton(topBar);
    back->setObjectName(QStringLiteral("status-color-back"));
    back->setText(QStringLiteral("\u2190"));
    back->setAccessibleName(QStringLiteral("Back"));
    back->setToolTip(QStringLiteral("Back"));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, &StatusColorSettingsScreen::closeRequested);
    m_title = makeWrappingLabel(QStringLiteral("Change status colors"), topBar);
    m_title->setObjectName(QStringLiteral("status-color-title"));
    layout->addWidget(back);
    layout->addWidget(m_title, 1);
    return topBar;
}

QBoxLayout* StatusColorSettingsScreen::buildScrollingColumn(QBoxLayout* page)
{
    auto* scroll = new QScrollArea(this);
    // Resizable content follows the viewport's width, so the column only scrolls vertically and
    // its labels wrap to fit.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page's gradient shows through the scrolling column.
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > "
                                         "QWidget > QWidget { background: transparent; }"));
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 24);
    column->setSpacing(16);
    scroll->setWidget(content);
    page->addWidget(scroll, 1);
    return column;
}

void StatusColorSettingsScreen::connectSections()
{
    // Nothing here refreshes directly; the screen repaints through changed, which the controller
    // emits only when the palette really differs.
    connect(m_heroCard, &StatusColorHeroCard::resetAllRequested, this,
            [this] { m_controller.resetAll(); });
    connect(m_editor, &StatusColorEditorPanel::statusChosen, this,
            &StatusColorSettingsScreen::selectStatus);
    // Previews and resets apply to whichever status was last chosen when the signal arrives.
    connect(m_editor, &StatusColorEditorPanel::colorPreviewed, this,
            [this](quint32 color) { m_controller.previewStatusColor(m_selectedStatus, color); });
    // The end of a drag saves the previews made during it.
    connect(m_editor, &StatusColorEditorPanel::colorChangeEnded, this,
            [this] { m_controller.persistPalette(); });
    connect(m_editor, &StatusColorEditorPanel::resetStatusRequested, this,
            [this] { m_controller.resetStatusColor(m_selectedStatus); });
    connect(&m_controller, &StatusColorSettingsController::changed, this,
            &StatusColorSettingsScreen::refresh);
}

void StatusColorSettingsScreen::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    const AppTextTheme& text = m_theme.textTheme;
    styleLabel(m_title, themedFont(font(), text.titleLarge), m_theme.colorScheme.onSurface);
    styleLabel(m_explanation, themedFont(font(), text.bodyMedium), m_theme.hintColor);
    m_heroCard->setTheme(m_theme);
    m_editor->setTheme(m_theme);
    refresh();
    update();
}

void StatusColorSettingsScreen::selectStatus(const QString& status)
{
    // Unknown statuses fall back to done, as in the constructor.
    m_selectedStatus = DialogStatus::isKnown(status) ? status : DialogStatus::done;
    refresh();
}

void StatusColorSettingsScreen::refresh()
{
    if (!DialogStatus::isKnown(m_selectedStatus))
        m_selectedStatus = DialogStatus::done;
    // Each refresh takes a fresh copy of the controller's current palette.
    const StatusColorResolver resolver = StatusColorResolver::of(&m_controller);
    m_heroCard->showPalette(resolver);
    m_editor->showStatus(m_selectedStatus, resolver);
}

void StatusColorSettingsScreen::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Escape closes the page. Escape with modifiers, and every other key, goes to
    // QWidget's handler, which leaves it to the parent.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        emit closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void StatusColorSettingsScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintAppPageGradient(painter, rect(), m_theme);
}

void StatusColorSettingsScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // So that Escape works at once.
    setFocus(Qt::OtherFocusReason);
}

} // namespace vellora

#include "moc_status_color_settings_screen.cpp"
