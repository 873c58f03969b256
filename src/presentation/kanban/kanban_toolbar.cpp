/*
 * Lays out the board's toolbar inside a rounded panel: a title block with the Back button, title
 * and summary, then a flowing row of labelled controls, and a Clear search button under them. All
 * geometry comes from arrange(), which measures when apply is false, as in heightForWidth, and
 * sets child geometry when it is true. arrange() runs again on resize, on theme, on summary and
 * clear-button changes, and whenever the controls widget asks for a new layout. Segment picks and
 * search signals are re-emitted as toolbar signals.
 */
#include "presentation/kanban/kanban_toolbar.h"

#include "presentation/kanban/kanban_toolbar_model.h"
#include "presentation/kanban/kanban_toolbar_parts.h"
#include "presentation/theme/app_text_font.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/flow_layout.h"
#include "presentation/widgets/panel.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <cmath>

namespace vellora {

// One line of plain text cut with an ellipsis when the space runs short; read out as a label.
class KanbanOneLineText final : public QLabel
{
public:
    // Width follows its parent's layout, while its height is fixed to one line.
    explicit KanbanOneLineText(QWidget* parent)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void setLook(const QFont& font, const QColor& color)
    {
        setFont(font);
        QPalette colors = palette();
        colors.setColor(QPalette::WindowText, color);
        setPalette(colors);
    }
    // Reports the full text width, so arrange() can give it all the space it needs when there is
    // room.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return {int(std::ceil(metrics.horizontalAdvance(text()))),
                int(std::ceil(metrics.height()))};
    }
    // A minimum width of zero lets the title and summary shrink to nothing before they push
    // anything else.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const QFontMetricsF metrics(font());
        // Elided to the widget's current width at paint time, so shrinking needs no new text.
        painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         metrics.elidedText(text(), Qt::ElideRight, width()));
    }
};

namespace {

constexpr int backToTitle = 12;
constexpr qreal toolbarCornerRadius = 20;
constexpr int titleToSummary = 2;

// The first order label names the secondary grouping, so it changes with the grouping mode.
QStringList orderLabels(ConversationKanbanGroupingMode grouping)
{
    return {kanban_board_text::secondaryGroupingLabel(grouping), QStringLiteral("Recent activity")};
}

// Every mode other than status maps to the second segment.
int groupingIndex(ConversationKanbanGroupingMode mode)
{
    return mode == ConversationKanbanGroupingMode::status ? 0 : 1;
}

int orderIndex(ConversationKanbanOrderMode mode)
{
    return mode == ConversationKanbanOrderMode::secondaryGrouping ? 0 : 1;
}

} // namespace

// The two pickers are built elsewhere and reparented into the controls row here.
KanbanToolbar::KanbanToolbar(QWidget* statusFilterPicker, QWidget* projectPicker, QWidget* parent)
    : QWidget(parent)
    , m_panel(new Panel(nullptr, QMargins(), this))
{
    m_panel->setCornerRadius(toolbarCornerRadius);
    m_titleBlock = new QWidget(m_panel);
    auto* back = new QPushButton(QStringLiteral("Back"), m_titleBlock);
    back->setObjectName(QStringLiteral("workspaceKanbanBackButton"));
    back->setCursor(Qt::PointingHandCursor);
    m_back = back;
    m_title = new KanbanOneLineText(m_titleBlock);
    m_title->setObjectName(QStringLiteral("workspaceKanbanTitle"));
    m_title->setText(QStringLiteral("Kanban board"));
    m_summary = new KanbanOneLineText(m_titleBlock);
    m_summary->setObjectName(QStringLiteral("workspaceKanbanSummary"));
    connect(back, &QPushButton::clicked, this, &KanbanToolbar::backRequested);

    m_controls = new QWidget(m_panel);
    // Rows are right-aligned, so a wrapped last row hangs to the right.
    m_controlsLayout = new FlowLayout(6, controlRowSpacing, m_controls);
    m_controlsLayout->setContentsMargins(0, 0, 0, 0);
    m_controlsLayout->setRowAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_columns = new KanbanToolbarSegments({QStringLiteral("Status"), QStringLiteral("Priority")});
    m_columns->setObjectName(QStringLiteral("workspaceKanbanColumnsGroup"));
    m_order = new KanbanToolbarSegments(orderLabels(m_grouping));
    m_order->setObjectName(QStringLiteral("workspaceKanbanOrderGroup"));
    m_search = new KanbanSearchField;
    const auto labeled = [this](const QString& caption, QWidget* control) {
        auto* wrapped = new KanbanToolbarLabeledControl(caption, control, m_controls);
        m_labeled.push_back(wrapped);
        return wrapped;
    };
    // The order added is the flow order: Columns, Order, Status, Search, Project.
    m_controlsLayout->addWidget(labeled(QStringLiteral("Columns"), m_columns));
    m_controlsLayout->addWidget(labeled(QStringLiteral("Order"), m_order));
    statusFilterPicker->setParent(m_controls);
    m_controlsLayout->addWidget(statusFilterPicker);
    m_controlsLayout->addWidget(labeled(QStringLiteral("Search"), m_search));
    projectPicker->setParent(m_controls);
    m_controlsLayout->addWidget(projectPicker);

    // A child of the panel rather than the controls, so arrange() places it under the whole
    // controls row; it stays hidden until the search has text.
    auto* clear = new QPushButton(QStringLiteral("Clear search"), m_panel);
    clear->setObjectName(QStringLiteral("workspaceKanbanClearSearch"));
    clear->setCursor(Qt::PointingHandCursor);
    clear->setFlat(true);
    clear->hide();
    m_clearSearch = clear;
    connect(clear, &QPushButton::clicked, this, &KanbanToolbar::clearQueryRequested);

    connect(m_columns, &KanbanToolbarSegments::chosen, this, [this](int index) {
        // Segment index 0 is status and index 1 is priority, matching groupingIndex.
        emit groupingModeChosen(index == 0 ? ConversationKanbanGroupingMode::status
                                           : ConversationKanbanGroupingMode::priority);
    });
    connect(m_order, &KanbanToolbarSegments::chosen, this, [this](int index) {
        emit orderModeChosen(index == 0 ? ConversationKanbanOrderMode::secondaryGrouping
                                        : ConversationKanbanOrderMode::recentActivity);
    });
    connect(m_search, &KanbanSearchField::queryChanged, this, &KanbanToolbar::queryChanged);
    connect(m_search, &KanbanSearchField::clearRequested, this,
            &KanbanToolbar::clearQueryRequested);
    connect(m_search, &QLineEdit::textChanged, this, [this] { refreshClearSearch(); });
    // Applies the starting grouping with recent-activity order, which also sets the order labels.
    setModes(m_grouping, ConversationKanbanOrderMode::recentActivity);
    // A control that changed its size (a longer project name) may wrap the controls anew.
    m_controls->installEventFilter(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void KanbanToolbar::setSummary(const QString& summary)
{
    m_summary->setText(summary);
    // A new summary can change the title block's width, and with it where the controls start.
    arrange(width(), true);
}

QString KanbanToolbar::summary() const
{
    return m_summary->text();
}

void KanbanToolbar::setModes(ConversationKanbanGroupingMode grouping,
                             ConversationKanbanOrderMode order)
{
    m_grouping = grouping;
    m_columns->setSelected(groupingIndex(grouping));
    // Labels are refreshed before selecting, since the first order label depends on the grouping.
    m_order->setLabels(orderLabels(grouping));
    m_order->setSelected(orderIndex(order));
}

void KanbanToolbar::setTheme(const AppThemeData& theme)
{
    m_panel->setTheme(theme);
    m_shadow.setShadows(appPanelShadows(theme), toolbarCornerRadius);
    AppTextStyle titleStyle = theme.textTheme.titleLarge;
    // The title takes the titleLarge style, bolded to weight 700 and tightened.
    titleStyle.weight = 700;
    titleStyle.letterSpacing = -0.35;
    m_title->setLook(appTextFont(font(), titleStyle),
                     QColor::fromRgba(theme.colorScheme.onSurface));
    AppTextStyle summaryStyle = theme.textTheme.bodySmall;
    summaryStyle.weight = 600;
    m_summary->setLook(appTextFont(font(), summaryStyle), QColor::fromRgba(theme.hintColor));
    const QColor onSurface = QColor::fromRgba(theme.colorScheme.onSurface);
    const QColor primary = QColor::fromRgba(theme.colorScheme.primary);
    m_back->setIcon(app_icon::icon(u"arrow_back", onSurface, 18));
    m_back->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: 1px solid %2; border-radius: 12px; "
                       "padding: 7px 14px; background: transparent; font-weight: 600; } "
                       "QPushButton:hover { background: %3; }")
            .arg(onSurface.name(QColor::HexArgb),
                 QColor::fromRgba(theme.colorScheme.outline).name(QColor::HexArgb),
                 QColor::fromRgba(appSubtleSelectionSurface(theme)).name(QColor::HexArgb)));
    m_clearSearch->setIcon(app_icon::icon(u"close", primary, 16));
    m_clearSearch->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; border-radius: 8px; "
                       "padding: 3px 8px; font-weight: 600; background: transparent; } "
                       "QPushButton:hover { background: %2; }")
            .arg(primary.name(QColor::HexArgb),
                 QColor::fromRgba(appSubtleSelectionSurface(theme)).name(QColor::HexArgb)));
    m_columns->setTheme(theme);
    m_order->setTheme(theme);
    m_search->setTheme(theme);
    for (KanbanToolbarLabeledControl* control : m_labeled)
        control->setTheme(theme);
    // Fonts and paddings have changed, so the layout is measured and applied again.
    arrange(width(), true);
}

void KanbanToolbar::refreshClearSearch()
{
    const bool shown = !m_search->text().isEmpty();
    // isVisibleTo compares against the intended state, so a toolbar that is itself hidden still
    // skips redundant work.
    if (shown == m_clearSearch->isVisibleTo(this))
        return;
    m_clearSearch->setVisible(shown);
    // The toolbar's height changes with the button, so the parent layout is told first.
    updateGeometry();
    arrange(width(), true);
}

bool KanbanToolbar::eventFilter(QObject* watched, QEvent* event)
{
    // Only the controls' LayoutRequest matters; the event still passes on.
    if (watched == m_controls && event->type() == QEvent::LayoutRequest) {
        arrange(width(), true);
        updateGeometry();
    }
    return QWidget::eventFilter(watched, event);
}

int KanbanToolbar::heightForWidth(int width) const
{
    // Measures only: apply is false, so no child moves.
    return arrange(width, false);
}

QSize KanbanToolbar::sizeHint() const
{
    // Suggests at least 800 pixels wide, at the height that width needs.
    const int width = std::max(this->width(), 800);
    return {width, heightForWidth(width)};
}

void KanbanToolbar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(width(), true);
}

// Returns the toolbar's full height for `width`, padding included; only when apply is true does it
// set the layout mode, the search width, the spacing and every child's geometry.
int KanbanToolbar::arrange(int width, bool apply) const
{
    // Padding is taken off both sides, with the result floored at zero.
    const int inner = std::max(0, width - 2 * padding);
    const KanbanToolbarLayout layout = KanbanToolbarLayout::forInnerWidth(inner);
    if (apply) {
        m_wide = layout.wide;
        m_search->setFixedWidth(int(std::lround(layout.searchFieldWidth)));
        m_controlsLayout->setHorizontalSpacing(layout.controlSpacing);
    }

    // The title block: Back, then the title over the summary.
    const QSize back = m_back->sizeHint();
    const QSize title = m_title->sizeHint();
    const QSize summary = m_summary->sizeHint();
    const int textWidth = std::max(title.width(), summary.width());
    const int textHeight = title.height() + titleToSummary + summary.height();
    const int titleHeight = std::max(back.height(), textHeight);
    // The title block takes its natural width, capped by the maximum and by the inner width; for
    // example, a Back button 80 wide and text 200 wide gives 80 + 12 + 200 = 292.
    const int titleWidth =
        std::min({titleBlockMaxWidth, back.width() + backToTitle + textWidth, inner});

    // In wide mode the controls sit to the right of the title block on the same top edge;
    // otherwise they take the full width below it, after a gap.
    const int controlsLeft = layout.wide ? titleWidth + titleToControls : 0;
    const int controlsTop = layout.wide ? 0 : titleHeight + narrowTitleGap;
    const int controlsWidth = std::max(0, inner - controlsLeft);
    // The flow layout's height at that width already includes any wrapped rows.
    const int controlsHeight = m_controlsLayout->heightForWidth(controlsWidth);
    int contentHeight = controlsTop + controlsHeight;
    // Read from the text rather than from visibility, so measuring agrees with what
    // refreshClearSearch shows.
    const bool clearShown = !m_search->text().isEmpty();
    const QSize clear = m_clearSearch->sizeHint();
    if (clearShown)
        contentHeight += clearSearchGap + clear.height();
    // The content is never shorter than the title block, which matters in wide mode with a short
    // row of controls.
    contentHeight = std::max(contentHeight, titleHeight);

    if (apply) {
        m_panel->setGeometry(0, 0, width, contentHeight + 2 * padding);
        m_titleBlock->setGeometry(padding, padding, titleWidth, titleHeight);
        // Back and the text are each centred vertically; for example, a 32-pixel-high button in a
        // 46-pixel block starts at 7.
        m_back->setGeometry(0, (titleHeight - back.height()) / 2, back.width(), back.height());
        const int textLeft = back.width() + backToTitle;
        const int textTop = (titleHeight - textHeight) / 2;
        // When the block is narrower than the Back button plus the gap, the text gets zero width.
        const int textRoom = std::max(0, titleWidth - textLeft);
        m_title->setGeometry(textLeft, textTop, textRoom, title.height());
        m_summary->setGeometry(textLeft, textTop + title.height() + titleToSummary, textRoom,
                               summary.height());
        m_controls->setGeometry(padding + controlsLeft, padding + controlsTop, controlsWidth,
                                controlsHeight);
        // Right-aligned to the inner edge, just below the controls.
        m_clearSearch->setGeometry(padding + inner - clear.width(),
                                   padding + controlsTop + controlsHeight + clearSearchGap,
                                   clear.width(), clear.height());
    }
    return contentHeight + 2 * padding;
}

} // namespace vellora

#include "moc_kanban_toolbar.cpp"
