#pragma once

#include "core/utils/composer_display_text.h"
#include "core/utils/text_editing_value.h"
#include "core/utils/text_range.h"
#include "presentation/widgets/text_match_highlight.h"

#include <QList>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;

namespace vellora {

class BeforeInputTrigger;
class ComposerTextController;
class ComposerTextEditor;
enum class ComposerKeyCommand;
struct AppThemeData;

// Brings a text range of the composer into view (the pane's find-in-view reveal uses it) and
// maps between text offsets and the screen. Every call does nothing (or gives none) while no
// editor is attached.
class ComposerTextEditorViewController : public QObject
{
    Q_OBJECT

public:
    explicit ComposerTextEditorViewController(QObject* parent = nullptr);

    // Scrolls the attached editor so the range is visible; does nothing while detached, and
    // waits for the first layout when called before it.
    void revealRange(const TextRange& range);
    bool isAttached() const;

    // The text offset under a point of the screen; none before the editor is laid out.
    std::optional<qsizetype> textPositionForGlobalOffset(const QPoint& globalPoint) const;
    // The start of the row of text at the height of a point of the screen (the first or last
    // row beyond the text); nothing is shaped to find it. None before the editor is laid out.
    std::optional<qsizetype> rowStartForGlobalOffset(const QPoint& globalPoint) const;
    // The editable area on the screen; none before the editor is laid out.
    std::optional<QRect> editableGlobalRect() const;
    // The caret at a text offset (limited to the text) on the screen.
    std::optional<QRect> globalCaretRectForPosition(qsizetype offset) const;
    // The rows of text holding ascending offsets (limited to the text) on the screen, one per
    // offset: the caret's top and height across the editable width. Nothing is shaped and the
    // text is walked once, so a column of line numbers can ask for every visible line on each
    // scroll step. Empty before the editor is laid out.
    QList<QRect> globalRowRectsForPositions(const QList<qsizetype>& ascendingOffsets) const;

private:
    friend class ComposerTextEditor;
    void attach(ComposerTextEditor* editor);
    void detach(const ComposerTextEditor* editor);
    const ComposerTextEditor* laidOutEditor() const;

    QPointer<ComposerTextEditor> m_editor;
};

// The one multi-line prompt editor (also used by notepad mode later). It mirrors a
// ComposerTextController both ways and keeps its stored text exact: what the user changes
// reaches the controller as the change of those characters only.
class ComposerTextEditor : public QPlainTextEdit
{
    Q_OBJECT

public:
    // A text from this length on that reaches the editor before its first frame is shown just
    // after that frame: laying it out first would keep the whole window from showing. Until
    // then nothing may reach the empty document: the first input anywhere in the program (a
    // key, a click, a wheel turn, a drop), a question of an input method about the text, the
    // view controller, or an assistive technology (none is waited for while one listens) has
    // the whole text shown first.
    static constexpr qsizetype fillAfterFirstFrameLength = 64 * 1024;

    explicit ComposerTextEditor(ComposerTextController& controller, QWidget* parent = nullptr);
    ~ComposerTextEditor() override;

    // The controller's text waits for the editor's first frame (see fillAfterFirstFrameLength).
    bool isFillPending() const { return m_fillPending; }

    void setViewController(ComposerTextEditorViewController* viewController);
    // Painted as extra selections.
    void setHighlights(const QList<TextMatchHighlight>& highlights);
    // Tried first on every key press (the composer override table); true = handled.
    void setOverrideKeyHandler(std::function<bool(QKeyEvent*)> handler);
    // Keys for which it returns true (the screen's shortcuts) pass the text field by and go on
    // to the views around it, even those the field would take (Ctrl+Alt+arrows, Ctrl+Alt+-).
    // The composer's own keys (indent, undo, redo) come first.
    void setScreenKeyFilter(std::function<bool(const QKeyEvent&)> leavesToScreen);
    void setHintText(const QString& hint);
    // The font chain, 11 px, and the colours of the theme.
    void setTextStyle(const AppThemeData& theme);

signals:
    void undoRequested();
    void redoRequested();
    // The user changed the text (not a programmatic value): the new whole text.
    void textEdited(const QString& text);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class ComposerTextEditorViewController;

    bool isLaidOut() const;
    void fillPendingValue();
    void waitForFirstFrame();
    void revealOffset(qsizetype offset);
    QRect caretRectAt(qsizetype offset) const;
    QList<QRect> rowRectsAt(const QList<qsizetype>& ascendingOffsets) const;
    qsizetype rowStartAt(int viewportY) const;
    qsizetype textOffsetAt(const QPoint& viewportPoint) const;

    void runKeyCommand(ComposerKeyCommand command);
    void applyEditCommand(const std::function<TextEditingValue(const TextEditingValue&)>& edit);

    void onContentsChange(int position, int charsRemoved, int charsAdded);
    void pushCursorSelection();
    void takeWriteIntoWaitingDocument();
    void pushValue(const TextEditingValue& value);
    void showControllerValue();
    void showText(const QString& text);
    void showSelection(const TextSelection& selection);
    TextSelection cursorSelection() const;
    QString documentCharacters(int position, int count) const;

    void handHighlightsToController();
    void refreshExtraSelections();

    ComposerTextController& m_controller;
    ComposerDisplayText m_display;
    QPointer<ComposerTextEditorViewController> m_viewController;
    std::function<bool(QKeyEvent*)> m_overrideKeyHandler;
    std::function<bool(const QKeyEvent&)> m_leavesToScreen;
    QList<TextMatchHighlight> m_highlights;
    bool m_highlightsHanded = false;
    TextRange m_shownComposing = TextRange::none();
    // The shown range an input method is composing, while its event edits the document.
    std::optional<TextRange> m_pendingComposing;
    bool m_showingValue = false;
    // The controller changed while the editor was hidden in a shown window.
    bool m_valueStale = false;
    // The viewport has been painted once.
    bool m_painted = false;
    bool m_fillPending = false;
    bool m_fillQueued = false;
    // Armed while the text waits for the first frame.
    std::unique_ptr<BeforeInputTrigger> m_fillBeforeInput;
    bool m_pushingValue = false;
    bool m_dropping = false;
};

} // namespace vellora
