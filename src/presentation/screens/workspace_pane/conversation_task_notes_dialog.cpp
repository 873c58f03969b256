/*
 * A saving dialog that edits a task's notes in a plain-text field whose height follows its line
 * count. A save passes the text, and a held row version when one is set, to the store callback.
 * After followStoredNotes, each result of the watched query goes through takeStoredNotes. It
 * compares the result with m_storedNotes, the last stored text the dialog knew, and either
 * replaces the field's text or keeps the user's edit and remembers the version it was made on.
 * eventFilter turns Enter on the field into a newline, and isSaveKey tells the base dialog that
 * Control or Meta with Enter saves.
 */
#include "presentation/screens/workspace_pane/conversation_task_notes_dialog.h"

#include "infrastructure/database/sql/watched_query.h"
#include "infrastructure/repositories/conversation_repository.h"
#include "presentation/widgets/context_menu_without_select_all.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <algorithm>

namespace vellora {

namespace {

bool isEnterKey(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

} // namespace

ConversationTaskNotesDialog::ConversationTaskNotesDialog(const QString& initialNotes, Store store,
                                                         ErrorToast showErrorToast, QWidget* parent)
    : SavingDialog(title, std::move(showErrorToast), parent)
    , m_store(std::move(store))
    , m_storedNotes(initialNotes)
{
    setObjectName(QStringLiteral("conversationTaskNotesDialog"));
    // Parented to the dialog, so m_field lives exactly as long as the dialog.
    m_field = new QPlainTextEdit(this);
    m_field->setObjectName(QStringLiteral("conversationTaskNotesField"));
    m_field->setPlainText(initialNotes);
    m_field->setPlaceholderText(hint);
    // Tab moves the focus instead of typing a tab character.
    m_field->setTabChangesFocus(true);
    m_field->setFixedWidth(fieldWidth);
    installContextMenuWithoutSelectAll(*m_field);
    // Also when the lines wrap anew.
    connect(m_field->document()->documentLayout(),
            &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &ConversationTaskNotesDialog::fitFieldHeight);
    setField(m_field);
    // Called once here because the signal only reports later size changes; even a two-line text
    // starts 6 lines tall.
    fitFieldHeight();
    // The cursor starts at the end, so typing continues the existing notes.
    m_field->moveCursor(QTextCursor::End);
}

ConversationTaskNotesDialog::~ConversationTaskNotesDialog() = default;

void ConversationTaskNotesDialog::submit()
{
    // With no store callback a save does nothing. m_heldRowVersion is empty unless a change from
    // elsewhere arrived under an edit.
    if (m_store)
        m_store(m_field->toPlainText(), m_heldRowVersion);
}

void ConversationTaskNotesDialog::followStoredNotes(std::unique_ptr<StoredNotesWatch> watch)
{
    // The dialog owns the watch, and the watch and its connection go with the dialog; a second
    // call replaces the first watch.
    m_storedNotesWatch = std::move(watch);
    connect(m_storedNotesWatch.get(), &sql::WatchedQueryBase::resultChanged, this,
            &ConversationTaskNotesDialog::takeStoredNotes);
    // Takes the current value at once, so notes stored before the connection are not missed.
    takeStoredNotes();
}

void ConversationTaskNotesDialog::takeStoredNotes()
{
    const std::optional<std::optional<StoredTaskNotes>>& value = m_storedNotesWatch->value();
    // An empty outer optional means no result yet, and an empty inner one means no stored row;
    // either way the dialog keeps what it has.
    if (!value || !*value)
        return;
    const StoredTaskNotes& stored = **value;
    // Same text as known: only the version moves on, so a version held later is the newest on
    // which the text matched.
    if (stored.notes == m_storedNotes) {
        m_seenRowVersion = stored.serverRowVersion;
        return;
    }
    // The field still equals the last known stored text, so there is no edit. For example, known
    // "a", field "a" and stored "b" make the field "b".
    if (m_field->toPlainText() == m_storedNotes) {
        m_field->setPlainText(stored.notes);
        m_field->moveCursor(QTextCursor::End);
        m_seenRowVersion = stored.serverRowVersion;
    } else if (!m_heldRowVersion) {
        // Set only once: later changes from elsewhere leave the held version at the first one seen
        // under the edit.
        m_heldRowVersion = m_seenRowVersion;
    }
    // Updated in both branches, so the next result is compared with the newest stored text.
    m_storedNotes = stored.notes;
}

bool ConversationTaskNotesDialog::isSaveKey(const QKeyEvent& event) const
{
    // Either modifier counts; Enter alone is not the save key.
    return isEnterKey(event) && (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
}

bool ConversationTaskNotesDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (isEnterKey(key) && !isSaveKey(key)) {
            // A plain line break, also with Shift (the field would put in a line separator,
            // which the stored notes do not know).
            m_field->insertPlainText(QStringLiteral("\n"));
            return true;
        }
    }
    // Save keys, other events and other watched objects go on to the base dialog's filter.
    return SavingDialog::eventFilter(watched, event);
}

void ConversationTaskNotesDialog::fitFieldHeight()
{
    // The field's document counts laid-out lines, wrapped ones included.
    const int lines = std::clamp(int(m_field->document()->lineCount()), minLines, maxLines);
    const QMargins margins = m_field->contentsMargins();
    const qreal documentMargin = m_field->document()->documentMargin();
    // For example, 8 lines at 16 px spacing, margins 1 and 1, and a document margin of 4 give 128
    // + 2 + 8 = 138.
    const int height = lines * m_field->fontMetrics().lineSpacing() + margins.top() +
                       margins.bottom() + qRound(2 * documentMargin);
    m_field->setFixedHeight(height);
}

} // namespace vellora
