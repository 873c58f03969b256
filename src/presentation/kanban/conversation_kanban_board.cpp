#include "presentation/kanban/conversation_kanban_board.h"

#include "core/utils/clock.h"
#include "presentation/kanban/conversation_kanban_column.h"
#include "presentation/kanban/conversation_kanban_column_model.h"
#include "presentation/theme/app_text_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace vellora {

namespace {

constexpr int headerHeight = 44;
constexpr int headerGap = 12;
constexpr int rowBottomPadding = 4;
constexpr qint64 minuteMs = 60'000;

std::set<QString> setOf(const QStringList& ids)
{
    return {ids.begin(), ids.end()};
}

} // namespace

ConversationKanbanBoard::ConversationKanbanBoard(Clock& clock,
                                                 ConversationKanbanBoardController& controller,
                                                 Callbacks callbacks, const AppThemeData& theme,
                                                 const StatusColorPalette& statusColors,
                                                 QWidget* parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_controller(controller)
    , m_callbacks(std::move(callbacks))
    , m_theme(theme)
    , m_statusColors(statusColors)
    , m_minuteTimer(clock.createTimer(this, [this] {
        for (ConversationKanbanColumn* column : shownColumns())
            column->refreshTimes();
        scheduleMinuteTick();
    }))
{
    setObjectName(QStringLiteral("workspaceKanbanBoard"));
    m_header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(12);
    auto* back = new QPushButton(QStringLiteral("Back"), m_header);
    back->setObjectName(QStringLiteral("workspaceKanbanBackButton"));
    connect(back, &QPushButton::clicked, this, [this] { m_callbacks.onClose(); });
    auto* title = new QLabel(QStringLiteral("Kanban board"), m_header);
    title->setObjectName(QStringLiteral("workspaceKanbanTitle"));
    headerLayout->addWidget(back);
    headerLayout->addWidget(title);
    headerLayout->addStretch(1);

    m_state = new QLabel(this);
    m_state->setAlignment(Qt::AlignCenter);
    m_state->setTextFormat(Qt::PlainText);
    m_state->hide();

    m_row = new QScrollArea(this);
    m_row->setObjectName(QStringLiteral("workspaceKanbanHorizontalScrollView"));
    m_row->setFrameShape(QFrame::NoFrame);
    m_row->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_row->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_row->setWidgetResizable(false);
    m_row->viewport()->setAutoFillBackground(false);
    m_rowContent = new QWidget;
    m_rowContent->setAutoFillBackground(false);
    m_row->setWidget(m_rowContent);
    connect(m_row->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &ConversationKanbanBoard::onHorizontalScroll);
    // The columns fill the viewport's height, known only once the row has laid itself out.
    m_row->viewport()->installEventFilter(this);

    m_controller.attach(*this);
    setTheme(theme, statusColors);
    scheduleMinuteTick();
}

ConversationKanbanBoard::~ConversationKanbanBoard()
{
    m_controller.detach(*this);
}

void ConversationKanbanBoard::setTheme(const AppThemeData& theme,
                                       const StatusColorPalette& statusColors)
{
    m_theme = theme;
    m_statusColors = statusColors;
    AppTextStyle titleStyle = theme.textTheme.titleLarge;
    titleStyle.weight = 700;
    const QString onSurface = QColor::fromRgba(theme.colorScheme.onSurface).name(QColor::HexArgb);
    m_header->setStyleSheet(
        QStringLiteral("QLabel { color: %1; font-size: %2px; font-weight: 700; } "
                       "QPushButton { color: %1; border: 1px solid %3; border-radius: 10px; "
                       "padding: 6px 14px; background: transparent; }")
            .arg(onSurface)
            .arg(titleStyle.size)
            .arg(QColor::fromRgba(theme.colorScheme.outline).name(QColor::HexArgb)));
    m_state->setStyleSheet(
        QStringLiteral("QLabel { color: %1; font-size: %2px; font-weight: 700; }")
            .arg(onSurface)
            .arg(theme.textTheme.titleMedium.size));
    for (const auto& [key, column] : m_columns)
        column->setTheme(theme, statusColors);
    update();
}

void ConversationKanbanBoard::setInputs(Inputs inputs)
{
    const bool adopts = !(inputs.viewState == m_viewState) || !m_inputs.conversations;
    m_inputs = std::move(inputs);
    if (adopts) {
        m_viewState = m_inputs.viewState;
        scheduleHorizontalScrollRestore();
    }
    rebuild();
}

ConversationKanbanColumn* ConversationKanbanBoard::column(const QString& key) const
{
    const auto found = m_columns.find(key);
    return found == m_columns.end() ? nullptr : found->second;
}

// --- building --------------------------------------------------------------------------------

void ConversationKanbanBoard::rebuild()
{
    static const std::vector<ConversationSummary> none;
    const std::vector<ConversationSummary>& tasks =
        m_inputs.conversations ? *m_inputs.conversations : none;
    const ConversationKanbanFilterResult filtered = conversation_kanban_filter_engine::apply(
        tasks,
        ConversationKanbanFilters{.statusFilter = m_viewState.statusFilter(),
                                  .projectId = m_inputs.selectedProjectId,
                                  .query = m_viewState.query()},
        m_inputs.searchTexts.get());
    m_board = conversation_kanban_organizer::build(
        filtered.matchingConversations, m_viewState.groupingMode(), m_viewState.orderMode());

    // Until the toolbar comes, a state is its plain title.
    struct State
    {
        QString key;
        QString title;
    };
    std::optional<State> state;
    if (m_inputs.isLoading && tasks.empty())
        state = State{QStringLiteral("workspaceKanbanLoading"), QString()};
    else if (filtered.totalCount == 0)
        state =
            State{QStringLiteral("workspaceKanbanEmpty"), QStringLiteral("No tasks to organize")};
    else if (filtered.scopedConversations.empty())
        state = State{QStringLiteral("workspaceKanbanScopeEmpty"),
                      QStringLiteral("No tasks match the current scope")};
    else if (filtered.matchingConversations.empty())
        state = State{QStringLiteral("workspaceKanbanQueryEmpty"),
                      QStringLiteral("No tasks match \"") + m_viewState.query().trimmed() + u'"'};
    m_state->setVisible(state.has_value());
    m_row->setVisible(!state);
    if (state) {
        m_state->setObjectName(state->key);
        m_state->setText(state->title);
        // The columns pointed into the data just replaced.
        for (const auto& [key, column] : m_columns)
            column->release();
        m_shownKeys.clear();
        return;
    }

    const QString layout = m_viewState.currentLayoutKey();
    m_shownKeys.clear();
    for (const ConversationKanbanColumnData& columnData : m_board.columns) {
        ConversationKanbanColumn& column = columnFor(columnData.key);
        column.setInputs(ConversationKanbanColumn::Inputs{
            .column = &columnData,
            .grouping = m_viewState.groupingMode(),
            .order = m_viewState.orderMode(),
            .selectedConversationId = m_viewState.lastSelectedConversationId(),
            .scrollOffset = m_viewState.currentColumnScrollOffset(columnData.key),
            .collapsedGroupIds = setOf(m_viewState.currentCollapsedGroupIds(columnData.key)),
        });
        m_shownKeys.push_back(columnData.key);
    }
    for (const auto& [key, column] : m_columns)
        column->setVisible(std::ranges::find(m_shownKeys, key) != m_shownKeys.end());
    layOutRow();
}

ConversationKanbanColumn& ConversationKanbanBoard::columnFor(const QString& key)
{
    if (ConversationKanbanColumn* existing = column(key))
        return *existing;
    auto* created = new ConversationKanbanColumn(m_clock, m_theme, m_statusColors, m_rowContent);
    created->setProperty("globalKey", QString(QStringLiteral("kanban-column-") + key));
    connect(created, &ConversationKanbanColumn::scrollOffsetChanged, this,
            [this](const QString& columnKey, qreal offset) {
                publish(m_viewState.withCurrentColumnScrollOffset(columnKey, offset));
            });
    connect(created, &ConversationKanbanColumn::collapsedGroupIdsChanged, this,
            [this](const QString& columnKey, const std::set<QString>& ids) {
                publish(m_viewState.withCurrentCollapsedGroupIds(columnKey, ids));
            });
    connect(created, &ConversationKanbanColumn::conversationSelected, this,
            &ConversationKanbanBoard::handleConversationSelected);
    connect(created, &ConversationKanbanColumn::conversationContextMenuRequested, this,
            [this, created](const ConversationSummary& conversation, const QPoint& position) {
                m_callbacks.onConversationContextMenu(*created, conversation, position);
            });
    m_columns.emplace(key, created);
    return *created;
}

std::vector<ConversationKanbanColumn*> ConversationKanbanBoard::shownColumns() const
{
    std::vector<ConversationKanbanColumn*> shown;
    if (!m_row->isVisible() && !m_row->isVisibleTo(this))
        return shown;
    for (const QString& key : m_shownKeys)
        shown.push_back(column(key));
    return shown;
}

void ConversationKanbanBoard::layOutRow()
{
    const int width = m_row->viewport()->width();
    const int height = std::max(0, m_row->viewport()->height() - rowBottomPadding);
    const auto geometry = ConversationKanbanRowGeometry::forWidth(
        width, int(std::max<std::size_t>(1, m_shownKeys.size())));
    m_rowContent->resize(int(std::ceil(geometry.contentWidth)), height + rowBottomPadding);
    qreal x = geometry.firstColumnX;
    for (const QString& key : m_shownKeys) {
        column(key)->setGeometry(QRectF(x, 0, geometry.columnWidth, height).toRect());
        x += geometry.columnWidth + ConversationKanbanRowGeometry::gap;
    }
}

void ConversationKanbanBoard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_header->setGeometry(0, 0, width(), headerHeight);
    const QRect body(0, headerHeight + headerGap, width(), height() - headerHeight - headerGap);
    m_state->setGeometry(body);
    m_row->setGeometry(body);
    layOutRow();
}

bool ConversationKanbanBoard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_row->viewport() && event->type() == QEvent::Resize)
        layOutRow();
    return QWidget::eventFilter(watched, event);
}

void ConversationKanbanBoard::paintEvent(QPaintEvent*)
{
    // The board covers the workspace: the page's own background shows behind its columns.
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(m_theme.scaffoldBackground));
}

// --- the working copy --------------------------------------------------------------------------

void ConversationKanbanBoard::publish(const ConversationKanbanViewState& state)
{
    if (state == m_viewState)
        return;
    m_viewState = state;
    m_callbacks.onViewStateChanged(m_viewState);
}

void ConversationKanbanBoard::setGroupingMode(ConversationKanbanGroupingMode mode)
{
    const ConversationKanbanViewState next = m_viewState.copyWith({.groupingMode = mode});
    if (next == m_viewState)
        return;
    scheduleHorizontalScrollRestore();
    publish(next);
    rebuild();
}

void ConversationKanbanBoard::setOrderMode(ConversationKanbanOrderMode mode)
{
    const ConversationKanbanViewState next = m_viewState.copyWith({.orderMode = mode});
    if (next == m_viewState)
        return;
    scheduleHorizontalScrollRestore();
    publish(next);
    rebuild();
}

void ConversationKanbanBoard::toggleGroupingMode()
{
    setGroupingMode(m_viewState.groupingMode() == ConversationKanbanGroupingMode::status
                        ? ConversationKanbanGroupingMode::priority
                        : ConversationKanbanGroupingMode::status);
}

void ConversationKanbanBoard::toggleOrderMode()
{
    setOrderMode(m_viewState.orderMode() == ConversationKanbanOrderMode::secondaryGrouping
                     ? ConversationKanbanOrderMode::recentActivity
                     : ConversationKanbanOrderMode::secondaryGrouping);
}

void ConversationKanbanBoard::collapseAllGroups()
{
    for (ConversationKanbanColumn* column : shownColumns())
        column->collapseAllGroups();
}

void ConversationKanbanBoard::expandAllGroups()
{
    for (ConversationKanbanColumn* column : shownColumns())
        column->expandAllGroups();
}

void ConversationKanbanBoard::handleConversationSelected(const ConversationSummary& conversation)
{
    // Copied: the board may be rebuilt or closed by what the owner does with it.
    const ConversationSummary selected = conversation;
    publish(m_viewState.copyWith({.lastSelectedConversationId = selected.id}));
    m_callbacks.onConversationSelected(selected);
}

// --- the row's offset ------------------------------------------------------------------------

void ConversationKanbanBoard::scheduleHorizontalScrollRestore()
{
    m_horizontalRestorePending = true;
    QTimer::singleShot(0, this, [this] {
        m_horizontalRestorePending = false;
        if (!isVisible() || !m_row->isVisible())
            return;
        QScrollBar* bar = m_row->horizontalScrollBar();
        const qreal target =
            std::min<qreal>(m_viewState.currentHorizontalScrollOffset(), bar->maximum());
        if (std::abs(bar->value() - target) >= 0.5)
            bar->setValue(int(std::lround(target)));
    });
}

void ConversationKanbanBoard::onHorizontalScroll(int value)
{
    if (m_horizontalRestorePending)
        return;
    publish(m_viewState.withCurrentHorizontalScrollOffset(value));
}

void ConversationKanbanBoard::scheduleMinuteTick()
{
    // At the turn of every minute, when saved times change their wording.
    m_minuteTimer->start(minuteMs - m_clock.nowMs() % minuteMs);
}

} // namespace vellora

#include "moc_conversation_kanban_board.cpp"
