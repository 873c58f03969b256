/*
 * Builds the toolbar's reusable pieces: a painted menu button whose whole look is a value face, a
 * caption placed over a control, a segmented exclusive choice and the search field. Each piece
 * takes its fonts and colours from the AppThemeData passed to setTheme (or to of for a face), so
 * it has no themed look until that call. The menu button relayouts and repaints only when its face
 * really changes. The segments report user clicks as label indices through chosen. The search
 * field reports edits and asks to be cleared, but leaves the clearing to its owner.
 */
#include "presentation/kanban/kanban_toolbar_parts.h"

#include "presentation/theme/app_text_font.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/app_icon.h"

#include <QAction>
#include <QButtonGroup>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace vellora {

namespace {

// Theme colours are packed ARGB integers; fromRgba keeps their alpha rather than treating them as
// opaque.
QColor toolbarColorOf(quint32 argb)
{
    return QColor::fromRgba(argb);
}

// Style sheets get the #AARRGGBB form, so translucent theme colours keep their alpha in CSS.
QString cssColor(quint32 argb)
{
    return toolbarColorOf(argb).name(QColor::HexArgb);
}

} // namespace

// --- menu button -------------------------------------------------------------------------------

KanbanToolbarMenuButtonFace
KanbanToolbarMenuButtonFace::of(const AppThemeData& theme, const QFont& base, const QString& label,
                                bool pointsUp, bool highlighted,
                                const KanbanMenuButtonHighlight& highlight)
{
    // The label font is the small body style made bold. The icon and arrow sizes are fixed
    // constants and do not follow this font.
    AppTextStyle style = theme.textTheme.bodySmall;
    style.weight = 700;
    KanbanToolbarMenuButtonFace face{
        .label = label,
        .pointsUp = pointsUp,
        .highlighted = highlighted,
        .trailingColor = toolbarColorOf(theme.hintColor),
        .font = appTextFont(base, style),
    };
    // Each unset highlight colour falls back on its own. A highlight that gives only a foreground
    // still gets the strong selection surface and a border of primary at 55 % alpha.
    if (highlighted) {
        QColor primaryBorder = toolbarColorOf(theme.colorScheme.primary);
        primaryBorder.setAlphaF(0.55);
        face.foreground = highlight.foreground.value_or(toolbarColorOf(theme.colorScheme.primary));
        face.background =
            highlight.background.value_or(toolbarColorOf(appStrongSelectionSurface(theme)));
        face.border = highlight.border.value_or(primaryBorder);
    } else {
        // Unhighlighted, the button uses the muted on-surface colour over the base surface, with
        // the plain outline.
        face.foreground = toolbarColorOf(appOnSurfaceVariantColor(theme));
        face.background = toolbarColorOf(appBaseSurfaceColor(theme));
        face.border = toolbarColorOf(theme.colorScheme.outline);
    }
    return face;
}

QSizeF KanbanToolbarMenuButtonFace::sizeHint() const
{
    const QFontMetricsF metrics(font);
    // The leading slot is the glyph's own extent when a glyph is set, else the icon size. This
    // matches how far paint advances, so hint and drawing agree.
    const qreal leadingWidth = leading ? leading->extent() : iconSize;
    // Worked example: with a label advance of 60 the width is 10 + 16 + 8 + 60 + 6 + 16 + 10 =
    // 126. With a font height of 15.2 the height is 2 × 10 + max(16, 16) = 36.
    const qreal width = padding + leadingWidth + iconGap +
                        std::ceil(metrics.horizontalAdvance(label)) + trailingGap + iconSize +
                        padding;
    const qreal height = 2 * padding + std::max<qreal>(iconSize, std::ceil(metrics.height()));
    return {width, height};
}

void KanbanToolbarMenuButtonFace::paint(QPainter& painter, const QRectF& box) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the 1 px border falls on whole pixels instead of blurring across
    // two.
    const QRectF shape = box.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(border, 1));
    painter.setBrush(background);
    painter.drawRoundedRect(shape, radius, radius);

    const qreal middle = box.center().y();
    qreal x = box.left() + padding;
    // A glyph takes the place of the named icon; iconName is not drawn while leading is set.
    if (leading) {
        leading->paint(painter, QRectF(x, middle - leading->extent() / 2, leading->extent(),
                                       leading->extent()));
        x += leading->extent();
    } else {
        app_icon::paint(painter, QRectF(x, middle - iconSize / 2, iconSize, iconSize), iconName,
                        foreground);
        x += iconSize;
    }
    x += iconGap;
    // The arrow is pinned to the right edge, so any extra width the layout grants goes to the
    // label and the arrow does not move.
    const qreal trailingLeft = box.right() - padding - iconSize;
    app_icon::paint(painter, QRectF(trailingLeft, middle - iconSize / 2, iconSize, iconSize),
                    pointsUp ? u"expand_less" : u"expand_more", trailingColor);
    // Drawn as given: a project named "R&D" reads R&D.
    const QFontMetricsF metrics(font);
    // The label gets the space between the leading part and the arrow. It is clamped to zero when
    // the button is squeezed below its hint, and the elided text always fits that space.
    const qreal labelWidth = std::max<qreal>(0, trailingLeft - trailingGap - x);
    painter.setFont(font);
    painter.setPen(foreground);
    painter.drawText(QRectF(x, box.top(), labelWidth, box.height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     metrics.elidedText(label, Qt::ElideRight, labelWidth));
    painter.restore();
}

KanbanToolbarMenuButton::KanbanToolbarMenuButton(QWidget* parent)
    : QAbstractButton(parent)
{
    // StrongFocus lets both Tab and clicks focus the button. WA_Hover gives hover changes a
    // repaint, so the hover wash follows the mouse.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void KanbanToolbarMenuButton::setFace(KanbanToolbarMenuButtonFace face)
{
    // An equal face is a no-op, so owners can push a face on every refresh without forcing a
    // repaint.
    if (face == m_face)
        return;
    // The old hint is measured before the move. Only a change in size calls updateGeometry, so a
    // change of colour alone repaints without a relayout.
    const bool resized = face.sizeHint() != m_face.sizeHint();
    m_face = std::move(face);
    // Keeping QAbstractButton's own text and the accessible name in step lets code that reads
    // text() and assistive tools see the label.
    setText(m_face.label);
    setAccessibleName(m_face.label);
    if (resized)
        updateGeometry();
    update();
}

QSize KanbanToolbarMenuButton::sizeHint() const
{
    // toSize rounds, which can drop up to half a pixel of the measured width; the extra pixel
    // keeps the label from being elided at its own hint.
    return m_face.sizeHint().toSize() + QSize(1, 0);
}

void KanbanToolbarMenuButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_face.paint(painter, QRectF(rect()));
    // The wash lies over the finished face, border included. Focus (0.12) shows more strongly than
    // hover alone (0.06).
    if (underMouse() || hasFocus()) {
        QColor wash = m_face.foreground;
        wash.setAlphaF(hasFocus() ? 0.12 : 0.06);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        painter.drawRoundedRect(QRectF(rect()), KanbanToolbarMenuButtonFace::radius,
                                KanbanToolbarMenuButtonFace::radius);
    }
}

// --- labelled control ------------------------------------------------------------------------

KanbanToolbarLabeledControl::KanbanToolbarLabeledControl(const QString& caption, QWidget* control,
                                                         QWidget* parent)
    : QWidget(parent)
    , m_caption(new QLabel(caption))
    , m_control(control)
{
    // Plain text keeps a caption that contains '<' or '&' from being read as rich text.
    m_caption->setTextFormat(Qt::PlainText);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The caption sits 6 px above its control, and both are left-aligned, not stretched to the
    // wider of the two.
    column->setSpacing(6);
    column->addWidget(m_caption, 0, Qt::AlignLeft);
    column->addWidget(m_control, 0, Qt::AlignLeft);
    // The caption starts 2 px to the right of the control's left edge.
    m_caption->setContentsMargins(2, 0, 0, 0);
    // The filter watches the caption for StyleChange; the handling is in eventFilter.
    m_caption->installEventFilter(this);
    // Fixed in both directions: the wrapper keeps its hinted size and its layout neither stretches
    // nor shrinks it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KanbanToolbarLabeledControl::setTheme(const AppThemeData& theme)
{
    AppTextStyle style = theme.textTheme.labelMedium;
    style.weight = 700;
    style.letterSpacing = 0.3;
    // The caption font is built from the wrapper's own font, and the result is stored so that
    // applyCaptionLook can apply it again later.
    m_captionFont = appTextFont(font(), style);
    m_captionColor = toolbarColorOf(theme.hintColor);
    applyCaptionLook();
}

void KanbanToolbarLabeledControl::applyCaptionLook()
{
    m_caption->setFont(m_captionFont);
    QPalette palette = m_caption->palette();
    palette.setColor(QPalette::WindowText, m_captionColor);
    m_caption->setPalette(palette);
}

bool KanbanToolbarLabeledControl::eventFilter(QObject* watched, QEvent* event)
{
    // Polished anew under the application's style sheet (as when the board restored at start-up
    // meets the saved theme), the caption gets back the font and palette it had before its own.
    if (watched == m_caption && event->type() == QEvent::StyleChange && m_captionColor.isValid())
        applyCaptionLook();
    // The event is never consumed, so the caption still gets its normal style handling. The look
    // is reapplied only after setTheme has stored a valid colour.
    return QWidget::eventFilter(watched, event);
}

// --- segments ----------------------------------------------------------------------------------

namespace {

// One segment: its bold label inside a rounded outline that is shared with its neighbours, the
// chosen one filled with the selection surface.
class ToolbarSegment final : public QAbstractButton
{
public:
    // The position decides which side rounds its corners: first rounds the left, last the right,
    // middle neither.
    enum class Position
    {
        first,
        middle,
        last,
    };

    ToolbarSegment(Position position, QWidget* parent)
        : QAbstractButton(parent)
        , m_position(position)
    {
        // Checkable, so QButtonGroup's exclusivity can keep exactly one segment filled.
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

    void setTheme(const AppThemeData& theme)
    {
        // The theme is copied in full because paintEvent reads its colours on every paint.
        m_theme = theme;
        AppTextStyle style = theme.textTheme.bodySmall;
        style.weight = 700;
        // The font is built from a default QFont rather than an inherited one, and updateGeometry
        // follows because the hint depends on the font.
        setFont(appTextFont(QFont(), style));
        updateGeometry();
        update();
    }

    // The hint is the label's advance plus 12 on each side and the font height plus 7 above and
    // below. An advance of 40 with a height of 15 gives 64 × 29.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return {int(std::ceil(metrics.horizontalAdvance(text()))) + 2 * sidePadding,
                int(std::ceil(metrics.height())) + 2 * verticalPadding};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Square where it meets a neighbour: the rounded ends belong to the group's ends.
        const qreal left = m_position == Position::first ? radius : 0;
        const qreal right = m_position == Position::last ? radius : 0;
        // The path is traced from the top-left along the top edge. Where a radius is zero, arcTo
        // gets an empty rectangle and the corner stays square.
        QPainterPath shape;
        shape.moveTo(box.left() + left, box.top());
        shape.lineTo(box.right() - right, box.top());
        shape.arcTo(QRectF(box.right() - 2 * right, box.top(), 2 * right, 2 * right), 90, -90);
        shape.lineTo(box.right(), box.bottom() - right);
        shape.arcTo(QRectF(box.right() - 2 * right, box.bottom() - 2 * right, 2 * right, 2 * right),
                    0, -90);
        shape.lineTo(box.left() + left, box.bottom());
        shape.arcTo(QRectF(box.left(), box.bottom() - 2 * left, 2 * left, 2 * left), 270, -90);
        shape.lineTo(box.left(), box.top() + left);
        shape.arcTo(QRectF(box.left(), box.top(), 2 * left, 2 * left), 180, -90);
        shape.closeSubpath();
        // The chosen segment is filled with the strong selection surface and draws its text in
        // primary; the others use the base surface and on-surface text.
        const bool chosen = isChecked();
        QColor fill = toolbarColorOf(chosen ? appStrongSelectionSurface(m_theme)
                                            : appBaseSurfaceColor(m_theme));
        painter.fillPath(shape, fill);
        // Only unchosen segments take the hover or focus wash, so the chosen fill keeps its
        // colour.
        if (!chosen && (underMouse() || hasFocus())) {
            QColor wash = toolbarColorOf(m_theme.colorScheme.primary);
            wash.setAlphaF(hasFocus() ? 0.12 : 0.06);
            painter.fillPath(shape, wash);
        }
        // A focused segment draws its outline in primary, and every other segment uses the plain
        // outline colour.
        painter.setPen(QPen(
            toolbarColorOf(hasFocus() ? m_theme.colorScheme.primary : m_theme.colorScheme.outline),
            1));
        painter.drawPath(shape);
        painter.setFont(font());
        painter.setPen(
            toolbarColorOf(chosen ? m_theme.colorScheme.primary : m_theme.colorScheme.onSurface));
        // Plain text: no mnemonic.
        painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text());
    }

private:
    static constexpr int sidePadding = 12;
    static constexpr int verticalPadding = 7;
    static constexpr qreal radius = 14;

    Position m_position;
    AppThemeData m_theme;
};

} // namespace

KanbanToolbarSegments::KanbanToolbarSegments(const QStringList& labels, QWidget* parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    // Exclusive only once a segment is checked. Until setSelected runs, none is checked and
    // selected() returns -1.
    m_group->setExclusive(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int index = 0; index < labels.size(); ++index) {
        // With two labels the segments are first and last; with more, every inner index is middle.
        const auto position = index == 0                   ? ToolbarSegment::Position::first
                              : index == labels.size() - 1 ? ToolbarSegment::Position::last
                                                           : ToolbarSegment::Position::middle;
        auto* segment = new ToolbarSegment(position, this);
        // The id is the label's index, so checkedId, idClicked and segment all speak in label
        // positions.
        m_group->addButton(segment, index);
        row->addWidget(segment);
    }
    // setLabels gives the segments just created their texts and accessible names.
    setLabels(labels);
    // idClicked comes only from clicks, not from setChecked, so the owner's setSelected never
    // echoes back as chosen.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int index) { emit chosen(index); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KanbanToolbarSegments::setLabels(const QStringList& labels)
{
    // Labels past the last segment are skipped because segment returns null for them, and fewer
    // labels leave the later segments' text as it was.
    for (int index = 0; index < labels.size(); ++index) {
        if (QAbstractButton* button = segment(index)) {
            button->setText(labels[index]);
            button->setAccessibleName(labels[index]);
            button->updateGeometry();
        }
    }
}

void KanbanToolbarSegments::setSelected(int index)
{
    // An index with no segment does nothing. Checking one segment unchecks the previous one
    // through the exclusive group.
    if (QAbstractButton* button = segment(index))
        button->setChecked(true);
}

int KanbanToolbarSegments::selected() const
{
    return m_group->checkedId();
}

QAbstractButton* KanbanToolbarSegments::segment(int index) const
{
    return m_group->button(index);
}

void KanbanToolbarSegments::setTheme(const AppThemeData& theme)
{
    // The static_cast holds because the constructor adds only ToolbarSegment buttons to the group.
    for (QAbstractButton* button : m_group->buttons())
        static_cast<ToolbarSegment*>(button)->setTheme(theme);
}

// --- search field ------------------------------------------------------------------------------

KanbanSearchField::KanbanSearchField(QWidget* parent)
    : QLineEdit(parent)
{
    // The fixed object name lets other code find the field by name, for example through findChild.
    setObjectName(key);
    setPlaceholderText(QStringLiteral("Filter tasks"));
    setAccessibleName(QStringLiteral("Search"));
    // Both actions start without icons; setTheme gives them their themed icons.
    m_search = addAction(QIcon(), QLineEdit::LeadingPosition);
    m_clear = addAction(QIcon(), QLineEdit::TrailingPosition);
    m_clear->setToolTip(QStringLiteral("Clear task filter"));
    m_clear->setText(QStringLiteral("Clear task filter"));
    // Hidden at first because the field starts empty; refreshClearAction shows it once text
    // arrives.
    m_clear->setVisible(false);
    // The action only asks for clearing; the text stays as it is until the owner clears it.
    connect(m_clear, &QAction::triggered, this, [this] { emit clearRequested(); });
    // textChanged also fires for text set by code, so the clear action follows the text however it
    // changes. queryChanged listens only to textEdited, so text the board sets does not echo back
    // as a query.
    connect(this, &QLineEdit::textChanged, this, [this] { refreshClearAction(); });
    connect(this, &QLineEdit::textEdited, this,
            [this](const QString& text) { emit queryChanged(text); });
}

void KanbanSearchField::refreshClearAction()
{
    m_clear->setVisible(!text().isEmpty());
}

void KanbanSearchField::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    AppTextStyle style = theme.textTheme.bodySmall;
    style.weight = 600;
    setFont(appTextFont(QFont(), style));
    // The search icon is 18 px and the close icon 16 px, both tinted with the hint colour.
    m_search->setIcon(app_icon::icon(u"search", toolbarColorOf(theme.hintColor), 18));
    m_clear->setIcon(app_icon::icon(u"close", toolbarColorOf(theme.hintColor), 16));
    // On focus the border grows by 1 px and the padding shrinks by 1 px on each side, so the text
    // does not shift.
    setStyleSheet(
        QStringLiteral("QLineEdit { color: %1; background: %2; border: 1px solid %3; "
                       "border-radius: 14px; padding: 11px 12px; } "
                       "QLineEdit:focus { border: 2px solid %4; padding: 10px 11px; }")
            .arg(cssColor(theme.colorScheme.onSurface), cssColor(appBaseSurfaceColor(theme)),
                 cssColor(theme.colorScheme.outline), cssColor(theme.colorScheme.primary)));
}

} // namespace vellora

#include "moc_kanban_toolbar_parts.cpp"
