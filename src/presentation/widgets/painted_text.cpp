/*
 * Draws a plain string through a cached LaidOutText and adds mouse selection, link clicks, copying
 * and an accessibility interface on top of it. Each setter that changes what is laid out calls
 * relayout(), which drops the cached layout and tells the parent layout that the size hints
 * changed. currentLayout() then rebuilds the layout lazily at the widget's current width, and
 * resizeEvent drops it again. The selection is an anchor and a position in UTF-16 offsets;
 * setSelection() clamps them and emits selectionChanged only when the visible range differs.
 * m_press remembers a left press until its release, so a drag selects and a click without a drag
 * on one link emits linkActivated.
 */
#include "presentation/widgets/painted_text.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vellora {

namespace {

// Material Design tints a selection with the highlight colour at 22 %.
constexpr qreal defaultSelectionAlpha = 0.22;

// A painted text read out as a label: its name is the text unless the widget has one of its own.
class PaintedTextAccessible final : public QAccessibleWidget
{
public:
    // The StaticText role presents the widget to assistive tools as read-only text.
    explicit PaintedTextAccessible(PaintedText* text)
        : QAccessibleWidget(text, QAccessible::StaticText)
    {}

    // Only the Name is replaced, and only while the widget has no accessible name of its own;
    // every other kind, and an explicit name, come from QAccessibleWidget.
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const PaintedText*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

// Qt asks every installed factory for each object that needs an interface; returning null for any
// other class name lets other factories answer. The qobject_cast guards against a matching name on
// an object that is not a PaintedText.
QAccessibleInterface* paintedTextAccessibleFactory(const QString& className, QObject* object)
{
    if (className != QLatin1StringView(PaintedText::staticMetaObject.className()))
        return nullptr;
    if (auto* text = qobject_cast<PaintedText*>(object))
        return new PaintedTextAccessible(text);
    return nullptr;
}

// The function-local static runs its initialiser once per process, even with concurrent first
// calls, so however many widgets are built the factory is installed once.
void registerAccessibleFactory()
{
    static const bool registered = [] {
        QAccessible::installFactory(paintedTextAccessibleFactory);
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

// Height-for-width makes wrapping layouts ask heightForWidth(); mouse tracking delivers moves with
// no button held, which hover cursor updates need; click focus lets Ctrl+C reach keyPressEvent
// after a click.
PaintedText::PaintedText(QWidget* parent)
    : QWidget(parent)
{
    registerAccessibleFactory();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

PaintedText::~PaintedText() = default;

void PaintedText::setText(const QString& text)
{
    // Equal text returns early, so the selection and any pending press survive.
    if (text == m_text)
        return;
    const bool hadSelection = hasSelection();
    m_text = text;
    // Old offsets and the remembered press may point past or into the wrong part of the new text,
    // so both are reset.
    m_anchor = m_position = 0;
    m_press.reset();
    relayout();
    // The accessible name is derived from the text, so readers are told it changed.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    // Only a visible selection was lost; a collapsed caret emits nothing.
    if (hadSelection)
        emit selectionChanged();
}

void PaintedText::setTextStyle(const AppTextStyle& style, qreal textScale)
{
    if (style == m_style && textScale == m_textScale)
        return;
    m_style = style;
    m_textScale = textScale;
    relayout();
}

// There is no equality check: each call relayouts.
void PaintedText::setFontFamilyFrom(std::optional<QFont> base)
{
    m_baseFont = std::move(base);
    relayout();
}

QFont PaintedText::textFont() const
{
    // The application font is read at call time, so a relayout after ApplicationFontChange picks
    // up the new font.
    return scaledTextFont(m_baseFont.value_or(QGuiApplication::font()), m_style, m_textScale);
}

void PaintedText::setLimits(std::optional<int> maxLines, bool ellipsis)
{
    if (maxLines == m_maxLines && ellipsis == m_ellipsis)
        return;
    m_maxLines = maxLines;
    m_ellipsis = ellipsis;
    relayout();
}

void PaintedText::setFormats(const QList<QTextLayout::FormatRange>& formats)
{
    m_formats = formats;
    relayout();
}

// Links change only hit testing, not the layout, so there is no relayout. The stored press holds
// an index into the old list and is dropped; the cursor is refreshed because the pointer may
// already rest on a new link.
void PaintedText::setLinks(const QList<PaintedTextLink>& links)
{
    m_links = links;
    m_press.reset();
    updateCursorShape(mapFromGlobal(QCursor::pos()));
}

void PaintedText::setSelectable(bool selectable)
{
    if (selectable == m_selectable)
        return;
    m_selectable = selectable;
    // A text that cannot be selected takes no focus, and its selection is collapsed.
    setFocusPolicy(selectable ? Qt::ClickFocus : Qt::NoFocus);
    if (!selectable)
        clearSelection();
    updateCursorShape(mapFromGlobal(QCursor::pos()));
}

void PaintedText::setSelectionColor(const QColor& color)
{
    m_selectionColor = color;
    update();
}

QList<QTextLayout::FormatRange> PaintedText::decorationFormats() const
{
    // The base adds no decorations.
    return {};
}

// Unlike relayout() it does not call updateGeometry(), so the parent layout is not asked for new
// sizes.
void PaintedText::invalidateLayout()
{
    m_layout.reset();
    update();
}

void PaintedText::relayout()
{
    invalidateLayout();
    updateGeometry();
}

// Builds a fresh layout without touching the cache, so hints can be measured at any width.
LaidOutText PaintedText::layOutAt(qreal width) const
{
    const QFont font = textFont();
    QList<QTextLayout::FormatRange> formats = m_formats;
    // Decorations come last, so a search match keeps the look of a link it lies on and only
    // adds its background.
    formats.append(decorationFormats());
    return LaidOutText(m_text, font, scaledLineHeight(m_style, font, m_textScale),
                       TextLayoutLimits{m_maxLines, m_ellipsis, width}, formats);
}

// m_layout is mutable so const queries can fill the cache.
const LaidOutText& PaintedText::currentLayout() const
{
    if (!m_layout)
        m_layout.emplace(layOutAt(width()));
    return *m_layout;
}

bool PaintedText::hasHeightForWidth() const
{
    return true;
}

// The cache is reused only for the widget's own width; any other width is laid out afresh. ceil
// keeps fractional heights from clipping: 37.2 becomes 38.
int PaintedText::heightForWidth(int width) const
{
    if (m_layout && width == this->width())
        return int(std::ceil(m_layout->height()));
    return int(std::ceil(layOutAt(width).height()));
}

QSize PaintedText::sizeHint() const
{
    // An infinite width means no wrapping, so the width is that of the widest unwrapped line.
    const LaidOutText natural = layOutAt(std::numeric_limits<qreal>::infinity());
    const int width = int(std::ceil(natural.width()));
    return {width, heightForWidth(width)};
}

QSize PaintedText::minimumSizeHint() const
{
    // Zero width lets layouts shrink the text freely; the height is kept to one line.
    return {0, int(std::ceil(currentLayout().lineHeight()))};
}

std::optional<qsizetype> PaintedText::offsetAt(const QPointF& localPoint) const
{
    return currentLayout().offsetAt(localPoint);
}

QRectF PaintedText::rectForRange(const TextRange& range) const
{
    return currentLayout().rectForRange(range);
}

bool PaintedText::hasSelection() const
{
    return m_anchor != m_position;
}

TextRange PaintedText::selection() const
{
    return {std::min(m_anchor, m_position), std::max(m_anchor, m_position)};
}

QString PaintedText::selectedText() const
{
    const TextRange range = selection();
    return m_text.sliced(range.start, range.length());
}

void PaintedText::clearSelection()
{
    // Moves the anchor onto the position, so the caret stays where it was.
    setSelection(m_position, m_position);
}

void PaintedText::copySelection() const
{
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

bool PaintedText::didExceedMaxLines() const
{
    return currentLayout().didExceedMaxLines();
}

// Collapsed selections all count as the same empty range, so moving a caret from 3 to 7 neither
// repaints nor emits. Both ends are clamped to 0..size: setSelection(5, 99) on ten characters
// gives 5 and 10.
void PaintedText::setSelection(qsizetype anchor, qsizetype position)
{
    const auto selected = [this] {
        return hasSelection() ? selection() : TextRange();
    };
    const TextRange before = selected();
    m_anchor = std::clamp<qsizetype>(anchor, 0, m_text.size());
    m_position = std::clamp<qsizetype>(position, 0, m_text.size());
    if (selected() == before)
        return;
    update();
    emit selectionChanged();
}

// CursorOnCharacter yields the character under the point. A point past the last character is
// pulled back onto it. On "hello world" a hit on 'r' (8) is no word start, so the previous
// boundary 6 and the next boundary 11 select "world".
void PaintedText::selectWordAt(const QPointF& point)
{
    const std::optional<qsizetype> character =
        currentLayout().offsetAt(point, QTextLine::CursorOnCharacter);
    if (!character || m_text.isEmpty())
        return;
    const qsizetype at = std::min(*character, m_text.size() - 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, m_text);
    finder.setPosition(at);
    const bool startsHere = finder.isAtBoundary() &&
                            finder.boundaryReasons().testFlag(QTextBoundaryFinder::StartOfItem);
    // toPreviousBoundary() returns -1 when there is none, hence the floor of 0.
    const qsizetype start = startsHere ? at : std::max<qsizetype>(finder.toPreviousBoundary(), 0);
    finder.setPosition(at);
    const qsizetype end = finder.toNextBoundary();
    setSelection(start, end < 0 ? m_text.size() : end);
}

std::optional<qsizetype> PaintedText::linkAt(const QPointF& point) const
{
    if (m_links.isEmpty())
        return std::nullopt;
    const std::optional<qsizetype> character =
        currentLayout().offsetAt(point, QTextLine::CursorOnCharacter);
    if (!character)
        return std::nullopt;
    // Only the glyphs themselves: the empty end of a line is no part of a link.
    if (!rectForRange({*character, *character + 1}).contains(point))
        return std::nullopt;
    // When link ranges overlap, the first one in the list wins.
    for (qsizetype i = 0; i < m_links.size(); ++i) {
        const TextRange& range = m_links[i].range;
        if (*character >= range.start && *character < range.end)
            return i;
    }
    return std::nullopt;
}

void PaintedText::updateCursorShape(const QPointF& point)
{
    // A link outranks selection: the hand shows even over selectable text.
    if (linkAt(point))
        setCursor(Qt::PointingHandCursor);
    else if (m_selectable)
        setCursor(Qt::IBeamCursor);
    else
        unsetCursor();
}

bool PaintedText::event(QEvent* event)
{
    // Every text is laid out on the application font.
    if (event->type() == QEvent::ApplicationFontChange)
        relayout();
    return QWidget::event(event);
}

void PaintedText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QColor::fromRgba(m_style.color));
    // The selection is passed to draw() as an extra run instead of being laid out, so selection
    // changes need only a repaint.
    QList<QTextLayout::FormatRange> selections;
    if (hasSelection()) {
        QColor tint = m_selectionColor.value_or(palette().color(QPalette::Highlight));
        // A colour set by the caller keeps its own alpha; only the palette highlight is tinted.
        if (!m_selectionColor)
            tint.setAlphaF(defaultSelectionAlpha);
        QTextCharFormat format;
        format.setBackground(tint);
        const TextRange range = selection();
        selections.append({int(range.start), int(range.length()), format});
    }
    currentLayout().draw(painter, QPointF(0, 0), selections);
}

void PaintedText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The next paint or query lays out again at the new width.
    m_layout.reset();
}

void PaintedText::mousePressEvent(QMouseEvent* event)
{
    // Ignored presses travel on to the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const std::optional<qsizetype> link = linkAt(event->position());
    if (!m_selectable && !link) {
        event->ignore();
        return;
    }
    m_press = Press{event->position(), link, false};
    if (m_selectable) {
        // A press collapses the selection at the press point, or at 0 when the text has no lines.
        const qsizetype offset = offsetAt(event->position()).value_or(0);
        setSelection(offset, offset);
    }
}

void PaintedText::mouseMoveEvent(QMouseEvent* event)
{
    // Hover with no press held only updates the cursor and is ignored, so the parent sees it too.
    if (!m_press || !(event->buttons() & Qt::LeftButton)) {
        updateCursorShape(event->position());
        event->ignore();
        return;
    }
    // The drag threshold is measured as a Manhattan distance; below it the press still counts as a
    // click.
    if (!m_press->dragging &&
        (event->position() - m_press->point).manhattanLength() >= QApplication::startDragDistance())
        m_press->dragging = true;
    if (m_press->dragging && m_selectable)
        setSelection(m_anchor, offsetAt(event->position()).value_or(m_position));
}

void PaintedText::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_press) {
        event->ignore();
        return;
    }
    // The press is copied and cleared before the signal, so a slot that re-enters sees no pending
    // press.
    const Press press = *m_press;
    m_press.reset();
    // A link fires only for an undragged press that began on a link and ends on the same link
    // index.
    if (press.dragging || !press.link || linkAt(event->position()) != press.link)
        return;
    // The link list may change in a slot; take the address first.
    const QUrl url = m_links[*press.link].url;
    emit linkActivated(url);
}

void PaintedText::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_selectable) {
        event->ignore();
        return;
    }
    selectWordAt(event->position());
    // The release that ends a double click is no click on a link.
    m_press = Press{event->position(), std::nullopt, true};
}

void PaintedText::keyPressEvent(QKeyEvent* event)
{
    // Without a selection, or when not selectable, the key goes to QWidget and can reach other
    // handlers.
    if (m_selectable && event->matches(QKeySequence::Copy) && hasSelection()) {
        copySelection();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PaintedText::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_selectable) {
        event->ignore();
        return;
    }
    // The menu is parented to the widget, deleted once closed through WA_DeleteOnClose, and
    // popup() does not block.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("paintedTextContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copy = menu->addAction(tr("Copy"));
    copy->setEnabled(hasSelection());
    // Using this as context disconnects the lambda if the widget is destroyed first.
    connect(copy, &QAction::triggered, this, [this] { copySelection(); });
    menu->popup(event->globalPos());
}

} // namespace vellora
