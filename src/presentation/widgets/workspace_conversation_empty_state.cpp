/*
 * Builds the pane shown in place of a conversation: a column holding a badge pill, a title, a
 * message and, for the no-selection variant, a slot of keyboard hints. applyVariant takes the
 * variant's texts from static presentations, sets the contents, shows or hides the hint slot and
 * then places the column. setTheme restyles every part and keeps the hint style and text theme, so
 * hints rebuilt later by setShortcutBindings start in them. placeColumn runs after every change
 * and every resize. It centres the column at most maxColumnWidth wide, or hides it at zero height.
 */
#include "presentation/widgets/workspace_conversation_empty_state.h"

#include "presentation/shortcuts/workspace_shortcut_guide.h"
#include "presentation/theme/app_text_font.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/theme/argb_color.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/centred_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

// Vertical gaps in pixels inside the column. The gap before the hints is a top margin of their
// slot rather than a layout spacing, so it disappears together with the slot.
constexpr int badgeToTitle = 18;
constexpr int titleToMessage = 8;
constexpr int messageToHints = 18;

// Badge: pill padding, the icon's circle and the gap before the label.
constexpr qreal badgeLeft = 10;
constexpr qreal badgeRight = 14;
constexpr qreal badgeVertical = 8;
constexpr qreal badgeIconSize = 14;
constexpr qreal badgeIconPadding = 7;
constexpr qreal badgeCircleBorder = 1;
// The circle around the icon is 14 + 2 * (7 + 1) = 30 across, so padding and ring surround the
// 14-pixel icon on both sides.
constexpr qreal badgeCircle = badgeIconSize + 2 * (badgeIconPadding + badgeCircleBorder);
constexpr qreal badgeLabelGap = 10;

// Only the binding with this id is taken from the screen's bindings for the notepad rows.
const auto notepadShortcutId = QStringLiteral("global.toggleNotepadMode");

// Takes the style by value, so the theme's own style is left untouched; only weight and letter
// spacing are overridden.
AppTextStyle styled(AppTextStyle style, int weight, double letterSpacing)
{
    style.weight = weight;
    style.letterSpacing = letterSpacing;
    return style;
}

// Every row uses the wrapping layout with the shared guide style and text theme. Each is named so
// it can be found among the children; all notepad rows share one name.
WorkspaceShortcutGuideRow* emptyStateHintRow(const QString& objectName, const QString& label,
                                             const QList<WorkspaceShortcutGuideChord>& chords,
                                             bool enabled, const WorkspaceShortcutGuideStyle& style,
                                             const AppTextTheme& textTheme)
{
    auto* row = new WorkspaceShortcutGuideRow(label, chords, enabled,
                                              WorkspaceShortcutGuideRowLayout::wrapping, style);
    row->setObjectName(objectName);
    row->setTextTheme(textTheme);
    return row;
}

// The row of the double press that lists the main view's shortcuts, then a row per guide item
// of the notepad-mode binding.
WorkspaceShortcutGuideGroup* buildEmptyStateShortcutHints(const WorkspaceShortcutBindings& bindings,
                                                          TargetPlatform platform,
                                                          const WorkspaceShortcutGuideStyle& style,
                                                          const AppTextTheme& textTheme)
{
    // The first row is one chord of the same modifier twice, a double press: the command sign on
    // Apple platforms, Ctrl elsewhere.
    const QString key = isApplePlatform(platform) ? QStringLiteral("\u2318") : u"Ctrl"_s;
    QList<WorkspaceShortcutGuideRow*> rows{
        emptyStateHintRow(u"workspaceEmptyStateShortcutHint"_s, u"Main view shortcuts"_s,
                          {WorkspaceShortcutGuideChord{{key, key}}}, true, style, textTheme)};
    // Filtering to the notepad id keeps every other global shortcut out of the hints; any
    // duplicates of that id are all kept.
    WorkspaceShortcutBindings notepad;
    std::ranges::copy_if(
        bindings, std::back_inserter(notepad),
        [](const WorkspaceShortcutBinding& b) { return b.id == notepadShortcutId; });
    // Each item of every section becomes a row carrying its own label, chords and enabled state.
    for (const WorkspaceShortcutGuideSection& section :
         buildShortcutGuideSections(notepad, platform)) {
        for (const WorkspaceShortcutGuideItem& item : section.items) {
            rows.append(emptyStateHintRow(u"workspaceEmptyStateNotepadShortcutHint"_s, item.label,
                                          item.chords, item.enabled, style, textTheme));
        }
    }
    // The group is returned without a parent; the caller puts it into the hint slot's layout.
    auto* hints = new WorkspaceShortcutGuideGroup(rows);
    hints->setObjectName(u"workspaceEmptyStateShortcutHints"_s);
    return hints;
}

} // namespace

// A pill in the accent colour: the icon in a ringed circle, then the label.
class EmptyStateBadge final : public QWidget
{
public:
    // A fixed policy keeps layouts from stretching or shrinking the pill away from its computed
    // size hint.
    explicit EmptyStateBadge(QWidget* parent)
        : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // The label also serves as the accessible name. relayout recomputes the size because the
    // label's width changes.
    void setContent(const QString& icon, const QString& label)
    {
        m_icon = icon;
        m_label = label;
        setAccessibleName(label);
        relayout();
    }
    const QString& label() const { return m_label; }

    // Colours are stored as ARGB values computed once per theme. The fill and circle take the
    // primary colour at a low alpha, composited over the surface. The ring is composited over the
    // outline.
    void setTheme(const AppThemeData& theme)
    {
        const MaterialColorScheme& scheme = theme.colorScheme;
        m_accent = scheme.primary;
        m_fill = argb::sourceOver(argb::withAlphaFraction(scheme.primary, 0.08), scheme.surface);
        m_circleFill =
            argb::sourceOver(argb::withAlphaFraction(scheme.primary, 0.12), scheme.surface);
        m_circleBorder =
            argb::sourceOver(argb::withAlphaFraction(scheme.primary, 0.18), scheme.outline);
        // The font changes the label's advance, so the size is recomputed after it.
        setFont(appTextFont(font(), styled(theme.textTheme.labelLarge, 700, 0.15)));
        relayout();
    }

    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(QPointF(0, 0), QSizeF(m_size));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(m_fill));
        // A corner radius of half the height makes both ends fully round.
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);

        const QRectF circle(badgeLeft, badgeVertical, badgeCircle, badgeCircle);
        // A pen is centred on the path, so the ellipse is shrunk by half the border width to keep
        // the 1-pixel ring inside the circle's square.
        const qreal half = badgeCircleBorder / 2;
        painter.setBrush(QColor::fromRgba(m_circleFill));
        painter.setPen(QPen(QColor::fromRgba(m_circleBorder), badgeCircleBorder));
        painter.drawEllipse(circle.adjusted(half, half, -half, -half));
        // The icon sits inside border plus padding, 8 pixels on each side: a 14x14 square at (18,
        // 16) within the 30-pixel circle at (10, 8).
        const qreal iconInset = badgeCircleBorder + badgeIconPadding;
        app_icon::paint(painter, circle.adjusted(iconInset, iconInset, -iconInset, -iconInset),
                        m_icon, QColor::fromRgba(m_accent));

        painter.setPen(QColor::fromRgba(m_accent));
        painter.setFont(font());
        // The circle's right edge is at x = 40, so the label starts at x = 50 and ends badgeRight
        // before the pill's end. It is centred vertically over the full height.
        const QRectF label(circle.right() + badgeLabelGap, 0,
                           box.width() - circle.right() - badgeLabelGap - badgeRight, box.height());
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_label);
    }

private:
    // Sums the left padding, circle, gap, label and right padding for the width, and the circle
    // plus vertical padding for the height, both rounded up. For example, a label 80.3 wide gives
    // ceil(10 + 30 + 10 + 80.3 + 14) = 145 by ceil(30 + 16) = 46. updateGeometry makes the layout
    // read the new hint.
    void relayout()
    {
        const qreal labelWidth = QFontMetricsF(font()).horizontalAdvance(m_label);
        m_size = QSize(static_cast<int>(std::ceil(badgeLeft + badgeCircle + badgeLabelGap +
                                                  labelWidth + badgeRight)),
                       static_cast<int>(std::ceil(badgeCircle + 2 * badgeVertical)));
        updateGeometry();
        update();
    }

    QString m_icon;
    QString m_label;
    QSize m_size;
    quint32 m_accent = 0;
    quint32 m_fill = 0;
    quint32 m_circleFill = 0;
    quint32 m_circleBorder = 0;
};

const WorkspaceConversationEmptyPresentation&
WorkspaceConversationEmptyPresentation::of(WorkspaceConversationEmptyStateVariant variant)
{
    // Function-local statics are built once and outlive every call, so the returned references
    // stay valid.
    static const WorkspaceConversationEmptyPresentation noSelection{
        QStringLiteral("Workspace"), QStringLiteral("Select a task"),
        QStringLiteral("Choose a task from the sidebar or create a new one to start drafting"),
        QStringLiteral("forum")};
    static const WorkspaceConversationEmptyPresentation emptyConversation{
        QStringLiteral("No prompts yet"), QStringLiteral("A clear space for your next prompt"),
        QStringLiteral("Sketch an idea, frame a task, or begin a new line of thinking whenever "
                       "you are ready."),
        QStringLiteral("edit_note")};
    switch (variant) {
    case WorkspaceConversationEmptyStateVariant::noSelection:
        return noSelection;
    case WorkspaceConversationEmptyStateVariant::emptyConversation:
        return emptyConversation;
    }
    // Reached only by a value outside the enum's two named cases, which falls back to the
    // no-selection texts.
    return noSelection;
}

// Every part is created in the initialiser list with m_column as its parent. The column is
// positioned by hand in placeColumn, not by a layout on this widget.
WorkspaceConversationEmptyState::WorkspaceConversationEmptyState(
    WorkspaceConversationEmptyStateVariant variant, QWidget* parent)
    : QWidget(parent)
    , m_variant(variant)
    , m_column(new QWidget(this))
    , m_badge(new EmptyStateBadge(m_column))
    , m_title(new CentredText(m_column))
    , m_message(new CentredText(m_column))
    , m_hintsSlot(new QWidget(m_column))
    , m_hintTextTheme(buildAppTextTheme(0xFF000000))
{
    setObjectName(QStringLiteral("workspaceConversationEmptyState"));
    auto* layout = new QVBoxLayout(m_column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_badge, 0, Qt::AlignHCenter);
    layout->addSpacing(badgeToTitle);
    layout->addWidget(m_title);
    layout->addSpacing(titleToMessage);
    layout->addWidget(m_message);
    // The hints keep their distance from the message and leave none behind when not shown.
    auto* hintsLayout = new QVBoxLayout(m_hintsSlot);
    hintsLayout->setContentsMargins(0, messageToHints, 0, 0);
    hintsLayout->setSpacing(0);
    layout->addWidget(m_hintsSlot);
    // Builds the initial hints from no bindings. Through applyVariant this also fills the badge,
    // title and message for the starting variant and places the column.
    setShortcutBindings({});
}

void WorkspaceConversationEmptyState::setVariant(WorkspaceConversationEmptyStateVariant variant)
{
    // An unchanged variant skips resetting the texts and re-placing the column.
    if (variant == m_variant)
        return;
    m_variant = variant;
    applyVariant();
}

void WorkspaceConversationEmptyState::setTheme(const AppThemeData& theme)
{
    m_badge->setTheme(theme);
    m_title->setTextStyle(styled(theme.textTheme.titleLarge, 700, -0.25));
    AppTextStyle message = theme.textTheme.bodyMedium;
    message.height = 1.45;
    message.color = theme.hintColor;
    m_message->setTextStyle(message);
    // Kept so that hint rows built by a later setShortcutBindings start in this theme.
    m_hintStyle = WorkspaceShortcutGuideStyle::forThemeSurface(theme);
    m_hintTextTheme = theme.textTheme;
    // Existing rows are restyled in place rather than rebuilt.
    for (WorkspaceShortcutGuideRow* row : m_hints->rows()) {
        row->setGuideStyle(m_hintStyle);
        row->setTextTheme(m_hintTextTheme);
    }
    // The rows' sizes change with the style, so the slot's layout is invalidated before the column
    // height is measured again.
    m_hintsSlot->layout()->invalidate();
    placeColumn();
}

void WorkspaceConversationEmptyState::setShortcutBindings(const WorkspaceShortcutBindings& bindings,
                                                          TargetPlatform platform)
{
    // The old group is deleted before the new one is built. On the first call m_hints is null, and
    // the delete does nothing.
    delete m_hints;
    m_hints = buildEmptyStateShortcutHints(bindings, platform, m_hintStyle, m_hintTextTheme);
    m_hintsSlot->layout()->addWidget(m_hints);
    // Reapplies the variant so the new group's visibility and the column's placement follow.
    applyVariant();
}

QString WorkspaceConversationEmptyState::badgeLabel() const
{
    return m_badge->label();
}

QString WorkspaceConversationEmptyState::title() const
{
    return m_title->text();
}

QString WorkspaceConversationEmptyState::message() const
{
    return m_message->text();
}

bool WorkspaceConversationEmptyState::isContentShown() const
{
    // isHidden reflects placeColumn's explicit hide, whether or not this widget itself is on
    // screen.
    return !m_column->isHidden();
}

QSize WorkspaceConversationEmptyState::sizeHint() const
{
    // The height is taken for the capped width, so wrapped title and message lines count. A column
    // preferring 500 is hinted 380 wide.
    const int width = std::min(maxColumnWidth, m_column->sizeHint().width());
    return {width, m_column->heightForWidth(width)};
}

void WorkspaceConversationEmptyState::resizeEvent(QResizeEvent*)
{
    placeColumn();
}

void WorkspaceConversationEmptyState::applyVariant()
{
    const auto& presentation = WorkspaceConversationEmptyPresentation::of(m_variant);
    m_badge->setContent(presentation.icon, presentation.badgeLabel);
    m_title->setText(presentation.title);
    m_message->setText(presentation.message);
    // Only the no-selection variant shows hints. Hiding the slot also drops its top margin from
    // the column.
    m_hintsSlot->setVisible(m_variant == WorkspaceConversationEmptyStateVariant::noSelection);
    placeColumn();
}

void WorkspaceConversationEmptyState::placeColumn()
{
    // At zero height the column is hidden instead of laid out, which isContentShown then reports.
    if (height() == 0) {
        m_column->hide();
        return;
    }
    m_column->show();
    const int width = std::min(maxColumnWidth, this->width());
    const int columnHeight = m_column->layout()->totalHeightForWidth(width);
    // Centred while it fits; otherwise from the top, the rest clipped by the state's edge.
    const int top = std::max(0, (height() - columnHeight) / 2);
    // With a 500-wide state, the 380-wide column sits at x = 60. At height 300 and column height
    // 200 the top is 50; at height 100 it is max(0, -50) = 0.
    m_column->setGeometry((this->width() - width) / 2, top, width, columnHeight);
}

} // namespace vellora
