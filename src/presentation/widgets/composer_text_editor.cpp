/*
 * A plain-text editor bound to a `ComposerTextController` whose value is the text, selection and
 * composing range. The controller changes show through `showControllerValue`, which maps the
 * stored text into document form via `m_display`. Document edits, caret moves and input-method
 * preedit go back through `pushValue`. The guards `m_showingValue` and `m_pushingValue` keep the
 * two directions from feeding each other. A long value arriving before the first paint waits: the
 * document stays empty for one frame and is filled on the next loop turn, on the first user input,
 * on an input-method text query, or when a geometry query needs it. The view controller answers
 * screen-space questions only for a visible, laid-out editor. Search highlights go to the
 * controller and are drawn as extra selections with the composing underline.
 */
#include "presentation/widgets/composer_text_editor.h"

#include "application/services/composer_text_controller.h"
#include "core/utils/composer_indentation.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/before_input_trigger.h"
#include "presentation/widgets/composer_key_table.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QInputMethodQueryEvent>
#include <QMenu>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

constexpr int composerFontPixelSize = 11;
constexpr int composerCaretWidth = 2;
// Room kept around a revealed position.
constexpr int composerScrollPadding = 20;

// The first available family in this list is used, with the monospace hint as a fallback.
QFont composerFont()
{
    QFont font;
    font.setFamilies({u"Consolas"_s, u"Menlo"_s, u"Monaco"_s, u"Liberation Mono"_s,
                      u"Courier New"_s, u"monospace"_s});
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(composerFontPixelSize);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    return font;
}

// The keypad flag is ignored, so keypad Enter with Shift counts as well.
bool isShiftEnter(const QKeyEvent& event)
{
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) &&
           (event.modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

// A range fits when 0 <= start <= end <= length; an inverted or overreaching range does not.
bool isValidRangeOf(const TextRange& range, qsizetype length)
{
    return range.start >= 0 && range.start <= range.end && range.end <= length;
}

// What an input method may ask of a field without reading its text or caret.
constexpr Qt::InputMethodQueries textFreeInputMethodQueries =
    Qt::ImEnabled | Qt::ImHints | Qt::ImFont | Qt::ImPreferredLanguage | Qt::ImPlatformData |
    Qt::ImEnterKeyType | Qt::ImReadOnly;

} // namespace

// --- view controller ------------------------------------------------------------------------

ComposerTextEditorViewController::ComposerTextEditorViewController(QObject* parent)
    : QObject(parent)
{}

void ComposerTextEditorViewController::revealRange(const TextRange& range)
{
    // With no editor attached there is nothing to reveal.
    if (!m_editor)
        return;
    if (laidOutEditor()) {
        m_editor->revealOffset(range.start);
        return;
    }
    // Before the first layout there is nothing to scroll yet: try once more after it.
    QTimer::singleShot(0, this, [this, editor = m_editor, offset = range.start] {
        // By then the editor may have been destroyed or replaced; the captured pointer is then
        // null or differs, and nothing happens.
        if (editor && editor == m_editor && laidOutEditor())
            editor->revealOffset(offset);
    });
}

bool ComposerTextEditorViewController::isAttached() const
{
    return m_editor != nullptr;
}

const ComposerTextEditor* ComposerTextEditorViewController::laidOutEditor() const
{
    if (!m_editor || !m_editor->isLaidOut())
        return nullptr;
    // Places asked for are places in the whole text.
    m_editor->fillPendingValue();
    return m_editor.data();
}

std::optional<qsizetype>
ComposerTextEditorViewController::textPositionForGlobalOffset(const QPoint& globalPoint) const
{
    const ComposerTextEditor* editor = laidOutEditor();
    if (!editor)
        return std::nullopt;
    // The global point becomes viewport coordinates, which the editor's lookups use.
    return editor->textOffsetAt(editor->viewport()->mapFromGlobal(globalPoint));
}

std::optional<qsizetype>
ComposerTextEditorViewController::rowStartForGlobalOffset(const QPoint& globalPoint) const
{
    const ComposerTextEditor* editor = laidOutEditor();
    if (!editor)
        return std::nullopt;
    return editor->rowStartAt(editor->viewport()->mapFromGlobal(globalPoint).y());
}

std::optional<QRect> ComposerTextEditorViewController::editableGlobalRect() const
{
    const ComposerTextEditor* editor = laidOutEditor();
    if (!editor)
        return std::nullopt;
    const QWidget* viewport = editor->viewport();
    // The editable area is the viewport, placed at its global top-left.
    return QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
}

std::optional<QRect>
ComposerTextEditorViewController::globalCaretRectForPosition(qsizetype offset) const
{
    const ComposerTextEditor* editor = laidOutEditor();
    if (!editor)
        return std::nullopt;
    const QRect local = editor->caretRectAt(offset);
    const QWidget* viewport = editor->viewport();
    // Both corners are mapped separately, keeping the caret's width and height.
    return QRect(viewport->mapToGlobal(local.topLeft()),
                 viewport->mapToGlobal(local.bottomRight()));
}

QList<QRect> ComposerTextEditorViewController::globalRowRectsForPositions(
    const QList<qsizetype>& ascendingOffsets) const
{
    const ComposerTextEditor* editor = laidOutEditor();
    if (!editor)
        return {};
    QList<QRect> rows = editor->rowRectsAt(ascendingOffsets);
    const QPoint origin = editor->viewport()->mapToGlobal(QPoint(0, 0));
    // Rows come in viewport coordinates and are shifted by the viewport's global origin.
    for (QRect& row : rows)
        row.translate(origin);
    return rows;
}

void ComposerTextEditorViewController::attach(ComposerTextEditor* editor)
{
    // The previous editor is replaced without notice; its later `detach` then finds another editor
    // and does nothing.
    m_editor = editor;
}

void ComposerTextEditorViewController::detach(const ComposerTextEditor* editor)
{
    // A newer editor that attached in the meantime stays attached.
    if (m_editor == editor)
        m_editor = nullptr;
}

// --- editor ---------------------------------------------------------------------------------

ComposerTextEditor::ComposerTextEditor(ComposerTextController& controller, QWidget* parent)
    : QPlainTextEdit(parent)
    , m_controller(controller)
{
    // The editing service keeps the one history; the document's own would undo behind it.
    setUndoRedoEnabled(false);
    // Tab must reach `keyPressEvent` to indent rather than move the focus.
    setTabChangesFocus(false);
    setCursorWidth(composerCaretWidth);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setFont(composerFont());
    // A tab stop is `tabWidth` space advances; with 4 and a 6.6 px space, 26.4 px.
    setTabStopDistance(QFontMetricsF(font()).horizontalAdvance(u' ') *
                       ComposerTextController::tabWidth);

    // Document edits, caret and selection changes flow to the controller; controller changes flow
    // back to the document.
    connect(document(), &QTextDocument::contentsChange, this,
            &ComposerTextEditor::onContentsChange);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this,
            &ComposerTextEditor::pushCursorSelection);
    connect(this, &QPlainTextEdit::selectionChanged, this,
            &ComposerTextEditor::pushCursorSelection);
    connect(&m_controller, &ComposerTextController::changed, this,
            &ComposerTextEditor::showControllerValue);
    // The editor starts by showing the controller's current value.
    showControllerValue();
}

ComposerTextEditor::~ComposerTextEditor()
{
    // Detaching stops the view controller from answering for an editor that no longer exists.
    if (m_viewController)
        m_viewController->detach(this);
}

void ComposerTextEditor::setViewController(ComposerTextEditorViewController* viewController)
{
    // Reattaching the same view controller is a no-op.
    if (m_viewController == viewController)
        return;
    if (m_viewController)
        m_viewController->detach(this);
    m_viewController = viewController;
    if (m_viewController)
        m_viewController->attach(this);
}

void ComposerTextEditor::setHighlights(const QList<TextMatchHighlight>& highlights)
{
    // The first call always hands the list over, even when it equals the empty one held.
    if (m_highlightsHanded && highlights == m_highlights)
        return;
    m_highlights = highlights;
    handHighlightsToController();
    refreshExtraSelections();
}

void ComposerTextEditor::setScreenKeyFilter(std::function<bool(const QKeyEvent&)> leavesToScreen)
{
    m_leavesToScreen = std::move(leavesToScreen);
}

void ComposerTextEditor::setOverrideKeyHandler(std::function<bool(QKeyEvent*)> handler)
{
    m_overrideKeyHandler = std::move(handler);
}

void ComposerTextEditor::setHintText(const QString& hint)
{
    setPlaceholderText(hint);
    // Qt's accessibility does not read a placeholder; the hint names the field to a screen
    // reader, as the label of a text field does.
    setAccessibleName(hint);
}

void ComposerTextEditor::setTextStyle(const AppThemeData& theme)
{
    QPalette colours = palette();
    const QColor text = QColor::fromRgba(theme.textTheme.bodyMedium.color);
    colours.setColor(QPalette::Text, text);
    colours.setColor(QPalette::PlaceholderText, QColor::fromRgba(theme.hintColor));
    // The caller's surface shows through: the field paints only text, caret and selection.
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    // With a transparent base the viewport does not fill its background, so the caller's surface
    // stays visible.
    viewport()->setAutoFillBackground(false);
    setFont(composerFont());
    // The tab stop is recomputed from the font just set.
    setTabStopDistance(QFontMetricsF(font()).horizontalAdvance(u' ') *
                       ComposerTextController::tabWidth);
}

// --- the first frame ------------------------------------------------------------------------

bool ComposerTextEditor::event(QEvent* event)
{
    // An input method asking about the text or the caret is told about the whole text.
    if (m_fillPending && event->type() == QEvent::InputMethodQuery &&
        (static_cast<QInputMethodQueryEvent*>(event)->queries() & ~textFreeInputMethodQueries))
        fillPendingValue();
    // After any fill, the event goes on to the base class as usual.
    return QPlainTextEdit::event(event);
}

void ComposerTextEditor::paintEvent(QPaintEvent* event)
{
    // Once anything has painted, later long values are shown directly rather than waiting.
    m_painted = true;
    // Without a pending fill this is an ordinary paint.
    if (!m_fillPending) {
        QPlainTextEdit::paintEvent(event);
        return;
    }
    // This frame shows neither the text before nor the hint of an empty prompt; the text follows
    // on the next turn of the event loop, after the frame has gone out.
    if (m_fillQueued)
        return;
    // Repeated paints while waiting queue only one fill.
    m_fillQueued = true;
    // Queued, the fill runs after this paint has returned and the frame has gone out.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_fillQueued = false;
            fillPendingValue();
        },
        Qt::QueuedConnection);
}

void ComposerTextEditor::fillPendingValue()
{
    // Only a pending fill does anything, so the several paths that may trigger it show the text
    // once.
    if (!m_fillPending)
        return;
    m_fillPending = false;
    // The input trigger is no longer needed once the text is in.
    if (m_fillBeforeInput)
        m_fillBeforeInput->disarm();
    // Marked painted so `showControllerValue` shows the value instead of waiting again.
    m_painted = true;
    showControllerValue();
    // Highlights set meanwhile were placed on the text shown then.
    refreshExtraSelections();
    viewport()->update();
}

void ComposerTextEditor::waitForFirstFrame()
{
    // The trigger is made once and armed again on each wait.
    m_fillPending = true;
    if (!m_fillBeforeInput)
        m_fillBeforeInput = std::make_unique<BeforeInputTrigger>([this] { fillPendingValue(); });
    m_fillBeforeInput->arm();
}

// --- keys -----------------------------------------------------------------------------------

void ComposerTextEditor::keyPressEvent(QKeyEvent* event)
{
    // Keys go in this order: the override handler, the composer's own commands, keys left to the
    // screen, Shift+Enter, and only then the default editing.
    if (m_overrideKeyHandler && m_overrideKeyHandler(event)) {
        event->accept();
        return;
    }
    if (const std::optional<ComposerKeyCommand> command = composerKeyCommand(*event)) {
        event->accept();
        runKeyCommand(*command);
        return;
    }
    // An ignored key travels on to the parent widgets.
    if (m_leavesToScreen && m_leavesToScreen(*event)) {
        event->ignore();
        return;
    }
    if (isShiftEnter(*event) && !isReadOnly()) {
        // The document would take a soft line separator; the prompt gets a line break.
        event->accept();
        insertPlainText(u"\n"_s);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool ComposerTextEditor::focusNextPrevChild(bool /*next*/)
{
    // Tab and Shift+Tab indent and outdent; they never move the focus out, read-only too.
    return false;
}

void ComposerTextEditor::runKeyCommand(ComposerKeyCommand command)
{
    switch (command) {
    case ComposerKeyCommand::indent:
        // Indent and outdent are computed on the controller's value, not on the document.
        applyEditCommand(indentComposerText);
        break;
    case ComposerKeyCommand::outdent:
        applyEditCommand(outdentComposerText);
        break;
    case ComposerKeyCommand::undo:
        // Undo and redo only ask; the editing service that keeps the history acts on them.
        emit undoRequested();
        break;
    case ComposerKeyCommand::redo:
        emit redoRequested();
        break;
    }
}

void ComposerTextEditor::applyEditCommand(
    const std::function<TextEditingValue(const TextEditingValue&)>& edit)
{
    // A read-only editor neither indents nor outdents.
    if (isReadOnly())
        return;
    const TextEditingValue current = m_controller.value();
    const TextEditingValue next = edit(current);
    // An edit that changes neither text nor selection is not pushed.
    if (next.text == current.text && next.selection == current.selection)
        return;
    m_controller.setValue(next);
    // A change of only the selection does not count as an edit of the text.
    if (next.text != current.text)
        emit textEdited(next.text);
}

// --- the user's edits -----------------------------------------------------------------------

void ComposerTextEditor::onContentsChange(int position, int charsRemoved, int charsAdded)
{
    // Changes made while showing the controller's value are not the user's and go nowhere.
    if (m_showingValue)
        return;
    // The document is still empty while it waits, so its content is taken as new text at the
    // caret.
    if (m_fillPending) {
        takeWriteIntoWaitingDocument();
        return;
    }
    // A document may count its final block separator in a change; it is never text.
    const qsizetype shownLength = document()->characterCount() - 1;
    // The change is cut back to the shown text; with 10 characters shown, 3 added at 8 gives an
    // excess of 1, so 2 added, and the removed count drops by the same excess.
    const qsizetype excess = std::max<qsizetype>(0, qsizetype(position) + charsAdded - shownLength);
    const qsizetype added = std::max<qsizetype>(0, charsAdded - excess);
    const qsizetype removed = std::max<qsizetype>(0, charsRemoved - excess);
    // No splice means the stored text did not change; the caret and composing are still pushed,
    // but no edit is reported.
    const std::optional<ComposerTextSplice> splice =
        m_display.spliceFor(position, removed, documentCharacters(position, int(added)));
    if (splice) {
        m_display.apply(*splice);
        // A CR just before the change and an LF after it now make one CR LF: show it as one.
        if (m_display.joinedLineBreakAround(*splice))
            showText(m_display.text());
    }
    // Any edit but an input method's ends the composing.
    TextRange composing = TextRange::none();
    // Set by `inputMethodEvent` while its edit block runs; its document offsets become stored-text
    // offsets.
    if (m_pendingComposing)
        composing = {m_display.toText(m_pendingComposing->start),
                     m_display.toText(m_pendingComposing->end)};
    pushValue({m_display.text(), cursorSelection(), composing});
    if (splice)
        emit textEdited(m_display.text());
}

void ComposerTextEditor::pushCursorSelection()
{
    // The caret of the empty document that waits for the text is no place in the prompt.
    if (m_showingValue || m_fillPending)
        return;
    // A caret the controller already holds is not pushed again.
    const TextSelection selection = cursorSelection();
    if (selection == m_controller.selection())
        return;
    TextEditingValue value = m_controller.value();
    value.selection = selection;
    pushValue(value);
}

void ComposerTextEditor::takeWriteIntoWaitingDocument()
{
    // Written straight into the document while it waited for the text: the characters go in
    // at the prompt's caret, as typed ones would, and the whole text is shown at once.
    const QString written = document()->toPlainText();
    TextEditingValue value = m_controller.value();
    const qsizetype start = std::clamp(value.selection.start(), qsizetype(0), value.text.size());
    // A selection beyond the text is clamped into it; with 5 characters, 3 to 9 becomes 3 to 5.
    const qsizetype end = std::clamp(value.selection.end(), start, value.text.size());
    value.text.replace(start, end - start, written);
    value.selection = TextSelection::collapsed(start + written.size());
    value.composing = TextRange::none();
    {
        // The guard keeps `showControllerValue` from reacting to this push; `fillPendingValue`
        // then shows the whole value.
        const QScopedValueRollback pushing(m_pushingValue, true);
        m_controller.setValue(value);
    }
    fillPendingValue();
    emit textEdited(value.text);
}

void ComposerTextEditor::pushValue(const TextEditingValue& value)
{
    {
        const QScopedValueRollback pushing(m_pushingValue, true);
        m_controller.setValue(value);
    }
    // The underline is redrawn only when the composing range changed.
    if (m_controller.value().composing != m_shownComposing)
        refreshExtraSelections();
}

void ComposerTextEditor::inputMethodEvent(QInputMethodEvent* event)
{
    // Read-only editors leave input methods to the base class.
    if (isReadOnly()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // The preedit is part of the text, as the composing range, until the input method commits
    // or drops it.
    QTextCursor cursor = textCursor();
    const TextRange composing = m_controller.value().composing;
    cursor.beginEditBlock();
    // The previous preedit lives in the document text, so it is removed before the new commit and
    // preedit go in.
    if (isValidRangeOf(composing, m_display.text().size()) && composing.start < composing.end) {
        const TextRange shown = m_display.toDisplay(composing);
        cursor.setPosition(int(shown.start));
        cursor.setPosition(int(shown.end), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    // The replacement is relative to the caret and clamped to the document; with the caret at 5, a
    // start of -2 and a length of 2 select 3 to 5.
    if (event->replacementStart() != 0 || event->replacementLength() != 0) {
        const int shownLength = document()->characterCount() - 1;
        const int from = std::clamp(cursor.position() + event->replacementStart(), 0, shownLength);
        const int to = std::clamp(from + event->replacementLength(), from, shownLength);
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
    }
    // The committed text replaces what is selected, then the preedit follows it.
    cursor.insertText(event->commitString());
    const int preeditStart = cursor.position();
    const QString preedit = event->preeditString();
    cursor.insertText(preedit);
    int caret = cursor.position();
    // A Cursor attribute places the caret inside the preedit, clamped to its length.
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor)
            caret = preeditStart + std::clamp(attribute.start, 0, int(preedit.size()));
    }
    cursor.setPosition(caret);
    // Set before the edit block ends, because the document reports the block's change when it
    // ends, and `onContentsChange` reads the range then.
    if (!preedit.isEmpty())
        m_pendingComposing = TextRange{preeditStart, preeditStart + preedit.size()};
    cursor.endEditBlock();
    // When a preedit was read, it is dropped; when the event left no preedit but the controller
    // still holds a composing range, that range is cleared here.
    if (m_pendingComposing) {
        m_pendingComposing.reset();
    } else if (m_controller.value().composing != TextRange::none()) {
        TextEditingValue value = m_controller.value();
        value.composing = TextRange::none();
        pushValue(value);
    }
    // The caret goes where the input method asked.
    setTextCursor(cursor);
    event->accept();
}

void ComposerTextEditor::insertFromMimeData(const QMimeData* source)
{
    // Drops, read-only editors and data without text take the base path.
    if (m_dropping || isReadOnly() || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // Pasted text goes into the prompt as it is, line breaks and all.
    const QString pasted = source->text();
    const TextSelection selection = cursorSelection();
    TextEditingValue value = m_controller.value();
    // The paste replaces the selection in the stored text, and the caret lands after it.
    value.text.replace(selection.start(), selection.end() - selection.start(), pasted);
    value.selection = TextSelection::collapsed(selection.start() + pasted.size());
    value.composing = TextRange::none();
    // The controller's change then shows in the document through `showControllerValue`.
    m_controller.setValue(value);
    ensureCursorVisible();
    emit textEdited(value.text);
}

void ComposerTextEditor::dropEvent(QDropEvent* event)
{
    // A drop edits inside the document's own edit block; it goes the way typing goes.
    const QScopedValueRollback dropping(m_dropping, true);
    // The flag holds only for this drop's own insertion.
    QPlainTextEdit::dropEvent(event);
}

void ComposerTextEditor::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu deletes itself once closed.
    QMenu* menu = createStandardContextMenu(event->pos());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Undo and redo go to the editing service's history, like their keys.
    const auto redirect = [this, menu](const QString& name, void (ComposerTextEditor::*signal)()) {
        if (QAction* action = menu->findChild<QAction*>(name)) {
            // Dropping the document's own connections keeps its history out, since that history is
            // off.
            action->disconnect();
            // Enabled whenever the editor is writable, since the service's history is not known
            // here.
            action->setEnabled(!isReadOnly());
            connect(action, &QAction::triggered, this, signal);
        }
    };
    redirect(u"edit-undo"_s, &ComposerTextEditor::undoRequested);
    redirect(u"edit-redo"_s, &ComposerTextEditor::redoRequested);
    menu->popup(event->globalPos());
}

// --- the controller's values ----------------------------------------------------------------

void ComposerTextEditor::showEvent(QShowEvent* event)
{
    // A value that changed while hidden is caught up before the first paint.
    if (m_valueStale) {
        showControllerValue();
        // Highlights set meanwhile were placed on the text shown then.
        refreshExtraSelections();
    }
    QPlainTextEdit::showEvent(event);
}

void ComposerTextEditor::showControllerValue()
{
    // A change this editor pushed is already in the document.
    if (m_pushingValue)
        return;
    // Text nobody sees is not shown (the pane under notepad mode would follow every key of a
    // long prompt there): the editor catches up when it is shown.
    if (!isVisible() && window()->isVisible()) {
        m_valueStale = true;
        return;
    }
    m_valueStale = false;
    const TextEditingValue& value = m_controller.value();
    // A screen reader may read the field any time: it never finds it waiting.
    if (!m_painted && value.text.size() >= fillAfterFirstFrameLength &&
        value.text != m_display.text() && !QAccessible::isActive()) {
        waitForFirstFrame();
        return;
    }
    // Showing the value directly ends any wait.
    m_fillPending = false;
    if (m_fillBeforeInput)
        m_fillBeforeInput->disarm();
    if (value.text != m_display.text())
        showText(value.text);
    showSelection(value.selection);
    if (value.composing != m_shownComposing)
        refreshExtraSelections();
}

void ComposerTextEditor::showText(const QString& text)
{
    // The stored text is turned into the form the document holds.
    const QString wanted = ComposerDisplayText::displayOf(text);
    QString shown = document()->toRawText();
    // The raw text keeps paragraph separators; truncating drops the document's final block
    // separator.
    shown.truncate(document()->characterCount() - 1);
    const auto same = [](QChar stored, QChar inDocument) {
        return stored == inDocument || (stored == u'\n' && inDocument == QChar::ParagraphSeparator);
    };
    // Only the differing middle is replaced; for "abcd" shown and "abXd" wanted, the prefix is 2
    // and the suffix 1, so "c" becomes "X".
    const qsizetype common = std::min(wanted.size(), shown.size());
    qsizetype prefix = 0;
    while (prefix < common && same(wanted.at(prefix), shown.at(prefix)))
        ++prefix;
    qsizetype suffix = 0;
    // The suffix stops at the prefix, so the two never overlap.
    while (suffix < common - prefix &&
           same(wanted.at(wanted.size() - 1 - suffix), shown.at(shown.size() - 1 - suffix)))
        ++suffix;
    // The mapping takes the new text even when the document already matches it.
    m_display.setText(text);
    if (prefix == wanted.size() && prefix == shown.size())
        return;
    // The guard keeps `onContentsChange` from treating this write as the user's.
    const QScopedValueRollback showing(m_showingValue, true);
    QTextCursor cursor(document());
    cursor.setPosition(int(prefix));
    cursor.setPosition(int(shown.size() - suffix), QTextCursor::KeepAnchor);
    cursor.insertText(wanted.sliced(prefix, wanted.size() - prefix - suffix));
}

void ComposerTextEditor::showSelection(const TextSelection& selection)
{
    // An invalid selection leaves the caret where it is.
    if (!selection.isValid())
        return;
    const int anchor = int(m_display.toDisplay(selection.baseOffset));
    const int position = int(m_display.toDisplay(selection.extentOffset));
    QTextCursor cursor = textCursor();
    if (cursor.anchor() == anchor && cursor.position() == position)
        return;
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    // The guard keeps `pushCursorSelection` from sending this caret back.
    const QScopedValueRollback showing(m_showingValue, true);
    setTextCursor(cursor);
}

TextSelection ComposerTextEditor::cursorSelection() const
{
    const QTextCursor cursor = textCursor();
    // Document offsets become stored-text offsets.
    return {m_display.toText(cursor.anchor()), m_display.toText(cursor.position()),
            TextAffinity::downstream, false};
}

QString ComposerTextEditor::documentCharacters(int position, int count) const
{
    // A zero or negative count reads nothing.
    if (count <= 0)
        return {};
    QTextCursor cursor(document());
    cursor.setPosition(position);
    cursor.setPosition(position + count, QTextCursor::KeepAnchor);
    // `selectedText` returns line breaks as paragraph separators; the splice receives them that
    // way.
    return cursor.selectedText();
}

// --- highlights -----------------------------------------------------------------------------

void ComposerTextEditor::handHighlightsToController()
{
    QList<TextRange> ranges;
    QList<bool> flags;
    std::optional<int> activeIndex;
    ranges.reserve(m_highlights.size());
    flags.reserve(m_highlights.size());
    for (const TextMatchHighlight& highlight : m_highlights) {
        // Only the first active highlight becomes the active index.
        if (highlight.isActive && !activeIndex)
            activeIndex = int(ranges.size());
        ranges.append(highlight.range);
        flags.append(highlight.isModified);
    }
    // The first set comes with the editor itself; nobody needs telling.
    m_controller.setSearchHighlights(ranges, activeIndex, flags, m_highlightsHanded);
    m_highlightsHanded = true;
}

void ComposerTextEditor::refreshExtraSelections()
{
    const qsizetype length = m_display.text().size();
    QList<QTextEdit::ExtraSelection> selections;
    selections.reserve(m_highlights.size() + 1);
    const auto add = [this, &selections](const TextRange& range, const QTextCharFormat& format) {
        const TextRange shown = m_display.toDisplay(range);
        // A range that is empty once mapped draws nothing.
        if (shown.start >= shown.end)
            return;
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(document());
        selection.cursor.setPosition(int(shown.start));
        selection.cursor.setPosition(int(shown.end), QTextCursor::KeepAnchor);
        selection.format = format;
        selections.append(selection);
    };
    for (const TextMatchHighlight& highlight : m_highlights) {
        // Highlights that do not fit the shown text are skipped.
        if (highlight.isEmpty() || !isValidRangeOf(highlight.range, length))
            continue;
        add(highlight.range, textMatchHighlightFormat(textMatchHighlightColor(highlight)));
    }
    // Remembered so later pushes redraw only when the composing range differs.
    m_shownComposing = m_controller.value().composing;
    // Only a composing range that fits the text is underlined.
    if (isValidRangeOf(m_shownComposing, length)) {
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        add(m_shownComposing, underline);
    }
    setExtraSelections(selections);
}

// --- geometry -------------------------------------------------------------------------------

bool ComposerTextEditor::isLaidOut() const
{
    // Laid out means visible with a viewport of some height; before that, geometry is meaningless.
    return isVisible() && viewport()->height() > 0;
}

void ComposerTextEditor::revealOffset(qsizetype offset)
{
    const int position = int(m_display.toDisplay(offset));
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return;
    // Lays the block out, so its lines are known.
    document()->documentLayout()->blockBoundingRect(block);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    const int lineNumber = block.firstLineNumber() + (line.isValid() ? line.lineNumber() : 0);
    // At least 1, so the divisions below never divide by zero.
    const qreal lineHeight = std::max<qreal>(1, QFontMetricsF(font()).lineSpacing());
    // The padding in whole lines; 20 px over 14 px lines gives 2.
    const int paddingLines = int(std::ceil(composerScrollPadding / lineHeight));
    const int visibleLines = std::max(1, int(viewport()->height() / lineHeight));
    QScrollBar* bar = verticalScrollBar();
    // The vertical bar of a plain-text edit counts lines, so line numbers compare with it
    // directly.
    const int top = bar->value();
    if (lineNumber - paddingLines < top)
        bar->setValue(lineNumber - paddingLines);
    else if (lineNumber + paddingLines >= top + visibleLines)
        bar->setValue(lineNumber + paddingLines - visibleLines + 1);
}

QRect ComposerTextEditor::caretRectAt(qsizetype offset) const
{
    QTextCursor cursor(document());
    cursor.setPosition(int(m_display.toDisplay(offset)));
    // The rectangle is in viewport coordinates.
    return cursorRect(cursor);
}

QList<QRect> ComposerTextEditor::rowRectsAt(const QList<qsizetype>& ascendingOffsets) const
{
    QList<QRect> rows;
    rows.reserve(ascendingOffsets.size());
    // Without a plain-text layout, each offset falls back to its caret rectangle.
    const auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document()->documentLayout());
    QTextBlock block;
    qreal blockTop = 0;
    for (const qsizetype offset : ascendingOffsets) {
        const int position = int(m_display.toDisplay(offset));
        if (!layout) {
            rows.append(caretRectAt(offset));
            continue;
        }
        if (!block.isValid()) {
            // Only the first block is placed from the top of the view; the next ones follow it.
            block = document()->findBlock(position);
            // The block's geometry plus the content offset gives its top in viewport coordinates.
            blockTop = blockBoundingGeometry(block).translated(contentOffset()).top();
        }
        // The walk goes only forward, so offsets must ascend; an earlier offset would not find its
        // block.
        while (!block.contains(position) && block.next().isValid()) {
            blockTop += layout->blockBoundingRect(block).height();
            block = block.next();
        }
        // The block's bounding rectangle lays it out; the row is one of its lines.
        layout->blockBoundingRect(block);
        const QTextLine row = block.layout()
                                  ? block.layout()->lineForTextPosition(position - block.position())
                                  : QTextLine();
        if (!row.isValid()) {
            rows.append(caretRectAt(offset));
            continue;
        }
        // A row spans the full viewport width.
        rows.append(QRectF(0, blockTop + row.y(), viewport()->width(), row.height()).toRect());
    }
    return rows;
}

qsizetype ComposerTextEditor::rowStartAt(int viewportY) const
{
    const auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document()->documentLayout());
    // The search starts at the first block shown; a height above it gives that block's first row.
    QTextBlock block = firstVisibleBlock();
    if (!layout || !block.isValid())
        return textOffsetAt(QPoint(0, viewportY));
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    // From the first block shown down to the one at that height; above the first, the first.
    for (;;) {
        const qreal height = layout->blockBoundingRect(block).height();
        // A height below the last block lands in the last block.
        if (top + height > viewportY || !block.next().isValid())
            break;
        top += height;
        block = block.next();
    }
    const QTextLayout* lines = block.layout();
    int start = 0;
    // The row is the last line whose top is at or above the height.
    for (int i = 0; lines && i < lines->lineCount(); ++i) {
        const QTextLine line = lines->lineAt(i);
        if (top + line.y() > viewportY)
            break;
        start = line.textStart();
    }
    // The row start is a document offset, turned into a stored-text offset.
    return m_display.toText(block.position() + start);
}

qsizetype ComposerTextEditor::textOffsetAt(const QPoint& viewportPoint) const
{
    // The nearest document position to the point, as a stored-text offset.
    return m_display.toText(cursorForPosition(viewportPoint).position());
}

} // namespace vellora
