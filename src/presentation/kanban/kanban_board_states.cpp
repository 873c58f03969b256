/*
 * Builds what the kanban board shows in place of its columns: loading, no tasks at all, nothing in
 * scope, or no search match. It also builds a widget that shows one such value centred. The
 * factories return plain values. `setContent` applies one and makes buttons anew only when the
 * action list changes. `placeColumn` runs again after every content, theme or size change, because
 * the column's height depends on wrapped text and buttons. A click only reports its action kind
 * through `actionTriggered`.
 */
#include "presentation/kanban/kanban_board_states.h"

#include "presentation/kanban/kanban_toolbar_model.h"
#include "presentation/theme/app_text_font.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/circular_progress_indicator.h"
#include "presentation/widgets/flow_layout.h"
#include "presentation/widgets/value_painted_widget.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellora {

namespace {

// Margin kept free on every side: the column is at most the view's width less 48 and its height
// less 48.
constexpr int stateInset = 24;
constexpr int tileGap = 14;
constexpr int titleGap = 6;
constexpr int actionsGap = 14;
constexpr int actionSpacing = 10;
constexpr qreal spinnerDiameter = 34;
constexpr qreal spinnerStroke = 2.4;

// Theme colours are packed ARGB integers; fromRgba keeps their alpha.
QColor colorOf(quint32 argb)
{
    return QColor::fromRgba(argb);
}

// Tile of the empty and no-match-search states: the icon in the primary colour on the strong
// selection surface.
KanbanStateIconTile primaryTile(const AppThemeData& theme, const QString& icon)
{
    return {icon, colorOf(theme.colorScheme.primary), colorOf(appStrongSelectionSurface(theme))};
}

} // namespace

void KanbanStateIconTile::paint(QPainter& painter, const QRectF& box) const
{
    // Centres a 56 by 56 square in the box, and the 28 by 28 icon inside it; a box at (0,0) of 100
    // by 80 puts the tile at (22,12).
    const QRectF tile(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    // Saved and restored so the antialiasing, pen and brush set here do not stay on the caller's
    // painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(tile, radius, radius);
    app_icon::paint(painter,
                    QRectF(tile.center().x() - iconSize / 2, tile.center().y() - iconSize / 2,
                           iconSize, iconSize),
                    iconName, foreground);
    painter.restore();
}

KanbanBoardStateContent KanbanBoardStateContent::loadingState()
{
    // Only the key and the loading flag are set; the view hides the column for this state, so the
    // default tile and texts are never seen.
    return {.key = QStringLiteral("workspaceKanbanLoading"), .loading = true};
}

KanbanBoardStateContent KanbanBoardStateContent::empty(const AppThemeData& theme,
                                                       ConversationKanbanGroupingMode grouping)
{
    return {
        .key = QStringLiteral("workspaceKanbanEmpty"),
        .tile = primaryTile(theme, QStringLiteral("view_kanban")),
        .title = QStringLiteral("No tasks to organize"),
        .body = kanban_board_text::emptyBody(grouping),
        .maxWidth = 360,
    };
}

KanbanBoardStateContent
KanbanBoardStateContent::scopeEmpty(const AppThemeData& theme,
                                    const std::optional<QString>& projectName,
                                    const ConversationStatusFilter& filter)
{
    const AppThemeTokens& tokens = appThemeTokens(theme);
    KanbanBoardStateContent content{
        .key = QStringLiteral("workspaceKanbanScopeEmpty"),
        .tile = {QStringLiteral("filter_alt_off"), colorOf(tokens.activeFilterForeground),
                 colorOf(tokens.activeFilterBackground)},
        .title = QStringLiteral("No tasks match the current scope"),
        .body = kanban_board_text::scopeEmptyBody(projectName, filter),
        .maxWidth = 400,
    };
    // Buttons come in this order, all projects before all statuses; with no project and no status
    // filter there are none, and the view hides the button row.
    if (projectName)
        content.actions.push_back({KanbanStateAction::Kind::allProjects,
                                   QStringLiteral("All projects"), QStringLiteral("folder_off"),
                                   QStringLiteral("workspaceKanbanScopeAllProjects")});
    if (filter.isFiltering())
        content.actions.push_back(
            {KanbanStateAction::Kind::allStatuses, QStringLiteral("Show all statuses"),
             QStringLiteral("restart_alt"), QStringLiteral("workspaceKanbanScopeAllStatuses")});
    return content;
}

KanbanBoardStateContent KanbanBoardStateContent::queryEmpty(const AppThemeData& theme,
                                                            const QString& query)
{
    return {
        .key = QStringLiteral("workspaceKanbanQueryEmpty"),
        .tile = primaryTile(theme, QStringLiteral("search_off")),
        .title = kanban_board_text::queryEmptyTitle(query),
        .body = QStringLiteral("Search checks titles, task notes, project names, and saved "
                               "prompt text within the current scope."),
        .maxWidth = 380,
        .actions = {{KanbanStateAction::Kind::clearSearch, QStringLiteral("Clear search"),
                     QStringLiteral("close"), QStringLiteral("workspaceKanbanQueryClearSearch")}},
    };
}

KanbanBoardStateView::KanbanBoardStateView(Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_spinner(new CircularProgressIndicator(clock, spinnerDiameter, spinnerStroke, this))
    , m_column(new QWidget(this))
    , m_tile(new ValuePaintedWidget<KanbanStateIconTile>(m_column))
    , m_title(new QLabel(m_column))
    , m_body(new QLabel(m_column))
    , m_actions(new QWidget(m_column))
    , m_actionsLayout(new FlowLayout(actionSpacing, actionSpacing, m_actions))
{
    m_tile->setFixedSize(int(KanbanStateIconTile::side), int(KanbanStateIconTile::side));
    for (QLabel* label : {m_title, m_body}) {
        // Plain text, so a query or project name that contains markup shows literally.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    m_actionsLayout->setRowAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // With no margins and no spacing, the only gaps are the three added below: 14 px under the
    // tile, 6 under the title and 14 under the body.
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_tile, 0, Qt::AlignHCenter);
    column->addSpacing(tileGap);
    column->addWidget(m_title);
    column->addSpacing(titleGap);
    column->addWidget(m_body);
    column->addSpacing(actionsGap);
    column->addWidget(m_actions);
}

QString KanbanBoardStateView::title() const
{
    return m_title->text();
}

QString KanbanBoardStateView::body() const
{
    return m_body->text();
}

void KanbanBoardStateView::setContent(KanbanBoardStateContent content)
{
    // An empty object name means no content was applied yet, so the first call goes through even
    // when it equals the default-built content.
    if (content == m_content && !objectName().isEmpty())
        return;
    const bool actionsChanged = content.actions != m_content.actions;
    m_content = std::move(content);
    setObjectName(m_content.key);
    m_spinner->setVisible(m_content.loading);
    m_column->setVisible(!m_content.loading);
    m_tile->setPainter(m_content.tile);
    m_title->setText(m_content.title);
    m_body->setText(m_content.body);
    // Also rebuilt when the layout holds a different number of items than there are actions.
    if (actionsChanged || m_actionsLayout->count() != int(m_content.actions.size()))
        rebuildActions();
    placeColumn();
}

void KanbanBoardStateView::rebuildActions()
{
    // Empties the flow layout; deleting each button also drops its connection to this view.
    while (QLayoutItem* item = m_actionsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const KanbanStateAction& action : m_content.actions) {
        auto* button = new QPushButton(m_actions);
        // The label is ours, but keep "&" from ever becoming a mnemonic.
        button->setText(QString(action.label).replace(u'&', QStringLiteral("&&")));
        button->setObjectName(action.key);
        // Tinted with the primary colour of the theme last set, which is why setTheme rebuilds the
        // buttons.
        button->setIcon(app_icon::icon(action.iconName, colorOf(m_theme.colorScheme.primary), 18));
        button->setCursor(Qt::PointingHandCursor);
        // The kind is captured by value, so each button reports its own action even after
        // m_content is replaced.
        connect(button, &QPushButton::clicked, this,
                [this, kind = action.kind] { emit actionTriggered(kind); });
        m_actionsLayout->addWidget(button);
        // The layout would show it a turn later, after this state was measured without it.
        button->show();
    }
    // Hidden when empty, so the vertical layout gives the button row no height.
    m_actions->setVisible(!m_content.actions.empty());
}

void KanbanBoardStateView::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    AppTextStyle titleStyle = theme.textTheme.titleMedium;
    titleStyle.weight = 700;
    m_title->setFont(appTextFont(font(), titleStyle));
    m_body->setFont(appTextFont(font(), theme.textTheme.bodySmall));
    const QString primary = colorOf(theme.colorScheme.primary).name(QColor::HexArgb);
    // The column's sheet reaches every label and button inside it: labels in onSurface, buttons
    // outlined in the outline colour with primary text.
    m_column->setStyleSheet(
        QStringLiteral("QLabel { color: %1; } "
                       "QPushButton { color: %2; border: 1px solid %3; border-radius: 10px; "
                       "padding: 7px 14px; background: transparent; font-weight: 600; }")
            .arg(colorOf(theme.colorScheme.onSurface).name(QColor::HexArgb), primary,
                 colorOf(theme.colorScheme.outline).name(QColor::HexArgb)));
    QPalette bodyPalette = m_body->palette();
    bodyPalette.setColor(QPalette::WindowText, colorOf(theme.hintColor));
    m_body->setPalette(bodyPalette);
    // The body's own rule wins over the column's QLabel rule, so the body shows the hint colour
    // while the title keeps onSurface.
    m_body->setStyleSheet(
        QStringLiteral("color: %1;").arg(colorOf(theme.hintColor).name(QColor::HexArgb)));
    m_spinner->setColor(colorOf(theme.colorScheme.primary));
    // Rebuilt so the buttons' icons take the new primary colour.
    rebuildActions();
    placeColumn();
}

void KanbanBoardStateView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeColumn();
}

void KanbanBoardStateView::placeColumn()
{
    const QSize spinner = m_spinner->sizeHint();
    m_spinner->setGeometry((width() - spinner.width()) / 2, (height() - spinner.height()) / 2,
                           spinner.width(), spinner.height());
    // The state's maximum width, narrowed to the view less both insets and never below 0: a 500 px
    // view gives min(360, 452) = 360, a 300 px view 252, a 40 px view 0.
    const int columnWidth = std::max(0, std::min(m_content.maxWidth, width() - 2 * stateInset));
    // Buttons just made for another state reach the column's layout only on its next layout
    // request, after this measure: without this the column keeps the previous state's height
    // and squeezes the tile onto the title and clips the buttons.
    m_actions->updateGeometry();
    m_column->layout()->invalidate();
    // Height comes from the layout for that width, since the texts wrap, capped at the view's
    // height less both insets; a 300 px tall view caps it at 252.
    const int columnHeight =
        std::min(m_column->layout()->heightForWidth(columnWidth), height() - 2 * stateInset);
    m_column->setGeometry((width() - columnWidth) / 2, (height() - columnHeight) / 2, columnWidth,
                          std::max(0, columnHeight));
}

} // namespace vellora

#include "moc_kanban_board_states.cpp"
