#include "dismissible_selection_area.h"

#include "presentation/widgets/painted_text.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

namespace vellora {

namespace {

bool isWithin(const QObject* object, const QWidget* ancestor)
{
    for (; object; object = object->parent()) {
        if (object == ancestor)
            return true;
    }
    return false;
}

// The widgets of type T in `root`, `root` included.
template<typename T>
QList<T*> selfAndChildren(QWidget* root)
{
    QList<T*> found = root->findChildren<T*>();
    if (auto* self = qobject_cast<T*>(root))
        found.append(self);
    return found;
}

template<typename Editor>
bool clearEditorSelection(Editor* editor)
{
    QTextCursor cursor = editor->textCursor();
    if (!cursor.hasSelection())
        return false;
    cursor.clearSelection();
    editor->setTextCursor(cursor);
    return true;
}

} // namespace

DismissibleSelectionArea::DismissibleSelectionArea(QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_child);
    makeTextsSelectable(m_child);
    // Presses anywhere in the program decide whether the selection goes, so the filter sits on
    // the application; labels added to the child later are made selectable as they arrive.
    qApp->installEventFilter(this);
}

DismissibleSelectionArea::~DismissibleSelectionArea()
{
    qApp->removeEventFilter(this);
}

void DismissibleSelectionArea::makeTextsSelectable(QObject* root) const
{
    if (!root->isWidgetType())
        return;
    for (QLabel* label : selfAndChildren<QLabel>(static_cast<QWidget*>(root))) {
        label->setTextInteractionFlags(label->textInteractionFlags() | Qt::TextSelectableByMouse |
                                       Qt::TextSelectableByKeyboard);
    }
    for (PaintedText* text : selfAndChildren<PaintedText>(static_cast<QWidget*>(root)))
        text->setSelectable(true);
}

bool DismissibleSelectionArea::hasSelection() const
{
    const auto labels = selfAndChildren<QLabel>(m_child);
    if (std::any_of(labels.cbegin(), labels.cend(),
                    [](const QLabel* label) { return label->hasSelectedText(); }))
        return true;
    const auto painted = selfAndChildren<PaintedText>(m_child);
    if (std::any_of(painted.cbegin(), painted.cend(),
                    [](const PaintedText* text) { return text->hasSelection(); }))
        return true;
    for (const QTextEdit* edit : m_child->findChildren<QTextEdit*>()) {
        if (edit->textCursor().hasSelection())
            return true;
    }
    for (const QPlainTextEdit* edit : m_child->findChildren<QPlainTextEdit*>()) {
        if (edit->textCursor().hasSelection())
            return true;
    }
    return false;
}

void DismissibleSelectionArea::dismissSelection()
{
    for (QLabel* label : selfAndChildren<QLabel>(m_child)) {
        // A zero-length selection at the start is how a label forgets its highlight.
        if (label->hasSelectedText())
            label->setSelection(0, 0);
    }
    for (PaintedText* text : selfAndChildren<PaintedText>(m_child))
        text->clearSelection();
    for (QTextEdit* edit : m_child->findChildren<QTextEdit*>())
        clearEditorSelection(edit);
    for (QPlainTextEdit* edit : m_child->findChildren<QPlainTextEdit*>())
        clearEditorSelection(edit);

    if (QWidget* focused = QApplication::focusWidget(); focused && isWithin(focused, this))
        focused->clearFocus();
}

bool DismissibleSelectionArea::isPressOutside(QObject* receiver, const QEvent* event) const
{
    if (!receiver->isWidgetType())
        return false;
    const auto* widget = static_cast<const QWidget*>(receiver);
    const QPoint global = static_cast<const QMouseEvent*>(event)->globalPosition().toPoint();
    // An open popup receives every press while it is shown: one on the popup itself is a choice
    // in the menu (inside), one beyond its edges is the click that closes it (outside).
    if (QWidget* popup = QApplication::activePopupWidget(); popup && isWithin(widget, popup))
        return !popup->rect().contains(popup->mapFromGlobal(global));
    // Judged by where the press lands, not by who receives it: a press the area does not take
    // travels on to its ancestors.
    const bool onArea =
        widget->window() == window() && isVisible() && rect().contains(mapFromGlobal(global));
    return !onArea;
}

bool DismissibleSelectionArea::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (isPressOutside(watched, event) && hasSelection())
            dismissSelection();
        break;
    case QEvent::ChildPolished:
        if (isWithin(watched, m_child))
            makeTextsSelectable(static_cast<QChildEvent*>(event)->child());
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vellora
