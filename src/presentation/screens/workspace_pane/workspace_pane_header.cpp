/*
 * Builds the task header as one horizontal row: back button, a stretching title, a rename button
 * and a fixed new-prompt button. Each button's click is re-emitted as a signal of the header.
 * Icons, the new-prompt fill and the title style are set only in setTheme, so the buttons show no
 * icons until it runs. showTask sets the title text, its highlights and whether back is shown. An
 * event filter on the title and its child widgets turns a double click into renameRequested.
 */
#include "presentation/screens/workspace_pane/workspace_pane_header.h"

#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/overflow_aware_highlighted_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

namespace vellora {

namespace {

// The title's style: large title, bold, drawn a little tighter.
AppTextStyle paneHeaderTitleStyle(const AppThemeData& theme)
{
    // Starts from the theme's titleLarge and overrides only weight, letter spacing and color; its
    // other fields are kept.
    AppTextStyle style = theme.textTheme.titleLarge;
    style.weight = 700;
    style.letterSpacing = -0.3;
    style.color = theme.colorScheme.onSurface;
    return style;
}

} // namespace

WorkspacePaneHeader::WorkspacePaneHeader(Clock& clock, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("workspacePaneHeader"));
    auto* headerRow = new QHBoxLayout(this);
    // Margins run left, top, right, bottom. A spacing of 0 means every gap comes from the
    // addSpacing calls below.
    headerRow->setContentsMargins(14, 12, 14, 10);
    headerRow->setSpacing(0);
    // Created without a parent; adding it to the header's layout reparents it to the header.
    m_backButton = new QToolButton;
    m_backButton->setAutoRaise(true);
    m_backButton->setToolTip(QStringLiteral("Back"));
    m_backButton->setAccessibleName(QStringLiteral("Back"));
    connect(m_backButton, &QToolButton::clicked, this, &WorkspacePaneHeader::backRequested);
    headerRow->addWidget(m_backButton);
    headerRow->addSpacing(4);
    m_title = new OverflowAwareHighlightedText(clock);
    m_title->setObjectName(QStringLiteral("workspacePaneTitle"));
    // A double click anywhere on the title renames the task; its text takes the clicks.
    m_title->installEventFilter(this);
    // Only the parts the title has at this point are watched.
    for (QWidget* part : m_title->findChildren<QWidget*>())
        part->installEventFilter(this);
    // Stretch 1 gives the title all the width the buttons leave.
    headerRow->addWidget(m_title, 1);
    headerRow->addSpacing(8);
    m_renameButton = new QToolButton;
    m_renameButton->setObjectName(QStringLiteral("workspaceRenameConversationButton"));
    m_renameButton->setAutoRaise(true);
    m_renameButton->setToolTip(QStringLiteral("Rename"));
    m_renameButton->setAccessibleName(QStringLiteral("Rename"));
    m_renameButton->setIconSize(QSize(20, 20));
    connect(m_renameButton, &QToolButton::clicked, this, &WorkspacePaneHeader::renameRequested);
    headerRow->addWidget(m_renameButton);
    headerRow->addSpacing(8);
    m_newPromptButton = new QToolButton;
    m_newPromptButton->setObjectName(QStringLiteral("workspaceNewPromptButton"));
    m_newPromptButton->setToolTip(QStringLiteral("New prompt"));
    m_newPromptButton->setAccessibleName(QStringLiteral("New prompt"));
    // The fixed size makes the filled background a 40 px square, rounded at 12 px by setTheme's
    // style sheet.
    m_newPromptButton->setFixedSize(40, 40);
    m_newPromptButton->setIconSize(QSize(20, 20));
    connect(m_newPromptButton, &QToolButton::clicked, this,
            &WorkspacePaneHeader::newPromptRequested);
    headerRow->addWidget(m_newPromptButton);
}

void WorkspacePaneHeader::setTheme(const AppThemeData& theme)
{
    const QColor onPrimary = QColor::fromRgba(theme.colorScheme.onPrimary);
    const QColor primary = QColor::fromRgba(theme.colorScheme.primary);
    m_newPromptButton->setIcon(app_icon::icon(u"add", onPrimary, 20));
    // Filled: the one primary action of the header.
    m_newPromptButton->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: none; border-radius: 12px; }"
                       "QToolButton:hover { background: %2; }")
            .arg(primary.name(QColor::HexArgb), primary.lighter(112).name(QColor::HexArgb)));
    m_backButton->setIcon(
        app_icon::icon(u"arrow_back", QColor::fromRgba(theme.colorScheme.onSurface), 20));
    m_renameButton->setIcon(app_icon::icon(u"drive_file_rename_outline",
                                           QColor::fromRgba(appOnSurfaceVariantColor(theme)), 20));
    m_title->setTextStyle(paneHeaderTitleStyle(theme));
}

void WorkspacePaneHeader::showTask(const QString& title,
                                   const QList<TextMatchHighlight>& titleHighlights,
                                   bool showsBackButton)
{
    // A hidden back button takes no room in the row, but the 4 px spacing after it stays.
    m_backButton->setVisible(showsBackButton);
    m_title->setText(title);
    m_title->setHighlights(titleHighlights);
}

bool WorkspacePaneHeader::eventFilter(QObject* watched, QEvent* event)
{
    // isWidgetType is checked before the static_cast so the cast only applies to widgets;
    // isAncestorOf also covers parts nested deeper than one level.
    if (event->type() == QEvent::MouseButtonDblClick && watched->isWidgetType() &&
        (watched == m_title || m_title->isAncestorOf(static_cast<QWidget*>(watched)))) {
        emit renameRequested();
        // Returning true consumes the double click, so the title's part does not handle it too.
        // Every other event goes to the base class.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vellora
