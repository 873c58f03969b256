#include "anchored_dropdown_menu.h"

#include "anchored_dropdown_geometry.h"
#include "app_icon.h"
#include "covering_layer.h"
#include "text_measurement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace vellora {
namespace {

constexpr int cornerRadius = 12;

// The 1 px rounded outline of a surface, drawn above its content and as large as the surface.
class SurfaceOutline final : public QWidget
{
public:
    SurfaceOutline(const QColor& color, QWidget* surface)
        : QWidget(surface)
        , m_color(color)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(surface->rect());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_color, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius,
                                cornerRadius);
    }

private:
    QColor m_color;
};

// The check mark at the end of a selected row.
class RowCheckMark final : public QWidget
{
public:
    RowCheckMark(const QColor& color, QWidget* row)
        : QWidget(row)
        , m_color(color)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        constexpr int size = AnchoredDropdownMenuList::checkMarkSize;
        setGeometry(row->width() - AnchoredDropdownMenuList::rowPadding - size,
                    (row->height() - size) / 2, size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        app_icon::paint(painter, QRectF(rect()), u"check", m_color);
    }

private:
    QColor m_color;
};

// The slot and label of a content row, between the row's paddings.
class RowContent final : public QWidget
{
public:
    RowContent(AnchoredDropdownContentRow content, const QString& label, QWidget* row)
        : QWidget(row)
        , m_content(std::move(content))
        , m_text(label + m_content.suffix)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        constexpr int padding = AnchoredDropdownMenuList::rowPadding;
        setGeometry(padding, 0, row->width() - 2 * padding, row->height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        using Row = AnchoredDropdownContentRow;
        const QColor accent = m_content.accentColor.isValid()
                                  ? m_content.accentColor
                                  : palette().color(QPalette::Highlight);
        const QRectF slot(0, (height() - Row::slotWidth) / 2.0, Row::slotWidth, Row::slotWidth);
        const QRectF mark(slot.center() - QPointF(Row::iconSize, Row::iconSize) / 2,
                          QSizeF(Row::iconSize, Row::iconSize));
        if (!m_content.iconName.isEmpty())
            app_icon::paint(painter, mark, m_content.iconName,
                            m_content.iconColor.isValid() ? m_content.iconColor : accent);
        else if (m_content.selected)
            app_icon::paint(painter, mark, u"check", accent);

        AppTextStyle style = m_content.textStyle;
        style.weight = m_content.selected ? Row::selectedWeight : Row::unselectedWeight;
        const QFont font = scaledTextFont(QGuiApplication::font(), style, 1);
        const qreal left = Row::slotWidth + Row::slotGap;
        const LaidOutText label(m_text, font, scaledLineHeight(style, font, 1),
                                TextLayoutLimits{1, true, width() - left});
        painter.setPen(m_content.selected ? accent : QColor::fromRgba(style.color));
        label.draw(painter, QPointF(left, (height() - label.height()) / 2));
    }

private:
    AnchoredDropdownContentRow m_content;
    QString m_text;
};

} // namespace

AnchoredDropdownSurface::AnchoredDropdownSurface(QWidget* window, const QRectF& anchor,
                                                 const QString& label, QWidget* content,
                                                 const QString& surfaceKey, int width,
                                                 int requestedHeight, bool alignEndToAnchor)
    : AnchoredDropdownSurface(window,
                              anchoredDropdownGeometry(QSizeF(window->size()), anchor, width,
                                                       requestedHeight, alignEndToAnchor)
                                  .toAlignedRect(),
                              label, content, surfaceKey)
{}

AnchoredDropdownSurface::AnchoredDropdownSurface(QWidget* window, const QRect& placed,
                                                 const QString& label, QWidget* content,
                                                 const QString& surfaceKey)
    : QWidget(window)
    , m_focusBefore(QApplication::focusWidget())
{
    // A transparent layer over the whole window: a click anywhere outside the surface closes it.
    setAttribute(Qt::WA_NoSystemBackground);
    markAsCoveringLayer(*this);
    setAccessibleName(label);
    setGeometry(window->rect());
    window->installEventFilter(this);

    m_surface = makePanel(
        content, surfaceKey.isEmpty() ? QStringLiteral("anchoredDropdownSurface") : surfaceKey,
        placed);
    raise();
    show();
}

QWidget* AnchoredDropdownSurface::addPanel(QWidget* content, const QString& key,
                                           const QRect& placed)
{
    QWidget* panel = makePanel(content, key, placed);
    panel->show();
    return panel;
}

QWidget* AnchoredDropdownSurface::makePanel(QWidget* content, const QString& key,
                                            const QRect& placed)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(key);
    panel->setAttribute(Qt::WA_StyledBackground);
    const QPalette colors = parentWidget()->palette();
    panel->setStyleSheet(
        QStringLiteral("#%1 { background: %2; border: none; border-radius: %3px; }")
            .arg(key, colors.color(QPalette::Base).name())
            .arg(cornerRadius));
    // Presses on the panel (its padding, its border) stay on it.
    panel->installEventFilter(this);
    // The content fills the whole panel, so a list of the requested height fits without
    // scrolling; the outline is drawn over it.
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    auto* outline = new SurfaceOutline(colors.color(QPalette::Dark), panel);
    panel->installEventFilter(outline);
    panel->setGeometry(placed);
    outline->raise();
    return panel;
}

void AnchoredDropdownSurface::close(std::optional<int> result)
{
    if (m_closed)
        return;
    m_closed = true;
    hide();
    // Hiding passed the focus on to whatever view comes next in the window's chain, which may
    // lie outside the view that opened the menu (a drawer would no longer hear its Escape).
    // Whoever handles the result may still move it on.
    if (m_focusBefore && m_focusBefore->isVisible())
        m_focusBefore->setFocus(Qt::PopupFocusReason);
    emit finished(result);
    deleteLater();
}

void AnchoredDropdownSurface::mousePressEvent(QMouseEvent* event)
{
    // Presses on the surface go to the surface's children; what reaches the layer is outside.
    event->accept();
    close(std::nullopt);
}

void AnchoredDropdownSurface::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool AnchoredDropdownSurface::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        close(std::nullopt);
    // Besides the window the layer watches only its panels: presses on them stay there.
    if (watched != parentWidget() && event->type() == QEvent::MouseButtonPress)
        return true;
    return QWidget::eventFilter(watched, event);
}

AnchoredDropdownMenuList::AnchoredDropdownMenuList(const std::vector<AnchoredDropdownMenuRow>& rows,
                                                   int width, int itemHeight,
                                                   std::optional<int> initialIndex,
                                                   QList<QKeyCombination> dismissShortcuts,
                                                   const QColor& checkMarkColor, bool focusFirstRow)
    : m_dismissShortcuts(std::move(dismissShortcuts))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = dropdownMenuScrollArea(this);
    outer->addWidget(m_scroll);

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(0);
    const QColor checkColor =
        checkMarkColor.isValid() ? checkMarkColor : palette().color(QPalette::Highlight);
    for (int index = 0; index < int(rows.size()); ++index) {
        const AnchoredDropdownMenuRow& entry = rows[size_t(index)];
        // Labels are library text, shown as written: a button takes a single "&" as a mnemonic
        // (hidden, and a key that chooses the row). A content row draws its own label.
        auto* row = new QPushButton(
            entry.content ? QString() : QString(entry.label).replace(u'&', QStringLiteral("&&")),
            column);
        row->setObjectName(entry.key);
        row->setFlat(true);
        row->setFixedSize(width, itemHeight);
        row->setFocusPolicy(Qt::StrongFocus);
        // A disabled row takes neither the pointer nor the focus, and draws its label in the
        // palette's disabled text colour.
        row->setEnabled(entry.enabled);
        // A selected row reads out as checked and keeps its label clear of the mark.
        const bool checked = entry.content ? entry.content->selected : entry.checked;
        row->setCheckable(checked);
        row->setChecked(checked);
        const int endPadding =
            entry.checked && !entry.content ? rowPadding + checkMarkSize + 8 : rowPadding;
        // The heights are repeated here: the application's button style sets a minimum height
        // of its own, which would otherwise let the list shrink the rows to their text.
        row->setStyleSheet(
            QStringLiteral(
                "QPushButton { text-align: left; padding: 0 %2px 0 %3px; border: none; "
                "border-radius: 0; background: transparent; min-height: %1px; max-height: %1px; }"
                "QPushButton:focus, QPushButton:hover:enabled { background: palette(midlight); }")
                .arg(itemHeight)
                .arg(endPadding)
                .arg(rowPadding));
        if (!entry.icon.isNull()) {
            row->setIcon(entry.icon);
            row->setIconSize(entry.icon.availableSizes().value(0, QSize(16, 16)));
        }
        if (entry.content) {
            row->setAccessibleName(entry.label + entry.content->suffix);
            new RowContent(*entry.content, entry.label, row);
        } else if (entry.checked) {
            new RowCheckMark(checkColor, row);
        }
        row->installEventFilter(this);
        connect(row, &QPushButton::clicked, this, [this, index] { choose(index); });
        layout->addWidget(row);
        m_rows.push_back(row);
    }
    layout->addStretch();
    m_scroll->setWidget(column);

    const std::optional<int> first = !focusFirstRow ? std::nullopt
                                     : initialIndex && enabledRowFrom(*initialIndex, 0)
                                         ? initialIndex
                                         : enabledRowFrom(0, 1);
    if (first) {
        QTimer::singleShot(0, this, [this, index = *first] { focusRow(index); });
        setFocusProxy(m_rows[size_t(*first)]);
    } else {
        setFocusPolicy(Qt::StrongFocus);
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
    }
}

int AnchoredDropdownMenuList::focusedIndex() const
{
    for (size_t index = 0; index < m_rows.size(); ++index) {
        if (m_rows[index]->hasFocus())
            return int(index);
    }
    return -1;
}

std::optional<int> AnchoredDropdownMenuList::enabledRowFrom(int from, int step) const
{
    for (int index = from; index >= 0 && index < int(m_rows.size()); index += step) {
        if (m_rows[size_t(index)]->isEnabled())
            return index;
        if (step == 0)
            break;
    }
    return std::nullopt;
}

void AnchoredDropdownMenuList::focusRow(int index)
{
    if (index < 0 || index >= int(m_rows.size()))
        return;
    m_rows[size_t(index)]->setFocus(Qt::OtherFocusReason);
}

void AnchoredDropdownMenuList::choose(int index)
{
    if (enabledRowFrom(index, 0))
        emit chosen(index);
}

bool AnchoredDropdownMenuList::dismissesOn(const QKeyEvent& key)
{
    if (key.key() != Qt::Key_Escape && !m_dismissShortcuts.contains(key.keyCombination()))
        return false;
    emit dismissed();
    return true;
}

bool AnchoredDropdownMenuList::eventFilter(QObject* watched, QEvent* event)
{
    const auto row = std::find(m_rows.begin(), m_rows.end(), watched);
    if (row == m_rows.end())
        return QWidget::eventFilter(watched, event);
    const int index = int(row - m_rows.begin());

    if (event->type() == QEvent::FocusIn) {
        // After the frame, with no animation: the focused row stands in the middle of the list.
        QPointer<QWidget> focused = *row;
        QTimer::singleShot(0, this, [this, focused] {
            if (!focused)
                return;
            QScrollBar* bar = m_scroll->verticalScrollBar();
            bar->setValue(focused->y() + focused->height() / 2 -
                          m_scroll->viewport()->height() / 2);
        });
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Down:
            // Past the last enabled row the focus stays where it is.
            if (const std::optional<int> next = enabledRowFrom(index + 1, 1))
                focusRow(*next);
            return true;
        case Qt::Key_Up:
            if (const std::optional<int> previous = enabledRowFrom(index - 1, -1))
                focusRow(*previous);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            choose(index);
            return true;
        default:
            break;
        }
        if (dismissesOn(*key))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void AnchoredDropdownMenuList::keyPressEvent(QKeyEvent* event)
{
    // Reached only while no row has the focus: the arrows give it to the first or the last
    // enabled row, and the menu still closes.
    const int key = event->key();
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
        const int count = int(m_rows.size());
        if (const std::optional<int> row =
                key == Qt::Key_Down ? enabledRowFrom(0, 1) : enabledRowFrom(count - 1, -1))
            focusRow(*row);
        return;
    }
    if (!dismissesOn(*event))
        QWidget::keyPressEvent(event);
}

QScrollArea* dropdownMenuScrollArea(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // The rows hold the focus: a click between or on disabled rows must not take it from them.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    return scroll;
}

namespace {

// Closes `surface` with the list's choice or dismissal.
AnchoredDropdownSurface* bindMenuList(AnchoredDropdownMenuList* list,
                                      AnchoredDropdownSurface* surface)
{
    QObject::connect(list, &AnchoredDropdownMenuList::chosen, surface,
                     [surface](int index) { surface->close(index); });
    QObject::connect(list, &AnchoredDropdownMenuList::dismissed, surface,
                     [surface] { surface->close(std::nullopt); });
    return surface;
}

AnchoredDropdownMenuList* menuListOf(const std::vector<AnchoredDropdownMenuRow>& rows,
                                     std::optional<int> initialIndex, int width,
                                     const AnchoredDropdownOptions& options)
{
    return new AnchoredDropdownMenuList(rows, width, options.itemHeight, initialIndex,
                                        options.dismissShortcutActivators, options.checkMarkColor,
                                        options.focusFirstRow);
}

} // namespace

AnchoredDropdownSurface*
showAnchoredDropdownIndexMenu(QWidget* context, const QRectF& anchor, const QString& label,
                              const std::vector<AnchoredDropdownMenuRow>& rows,
                              std::optional<int> initialIndex,
                              const AnchoredDropdownOptions& options)
{
    auto* list = menuListOf(rows, initialIndex, options.menuWidth, options);
    return bindMenuList(list, new AnchoredDropdownSurface(
                                  context->window(), anchor, label, list, options.menuKey,
                                  options.menuWidth, int(rows.size()) * options.itemHeight + 12,
                                  options.alignEndToAnchor));
}

AnchoredDropdownSurface*
showPlacedDropdownIndexMenu(QWidget* context, const QRect& placed, const QString& label,
                            const std::vector<AnchoredDropdownMenuRow>& rows,
                            std::optional<int> initialIndex, const AnchoredDropdownOptions& options)
{
    auto* list = menuListOf(rows, initialIndex, placed.width(), options);
    return bindMenuList(
        list, new AnchoredDropdownSurface(context->window(), placed, label, list, options.menuKey));
}

} // namespace vellora
