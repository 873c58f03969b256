#pragma once

#include "presentation/widgets/saving_dialog.h"

#include <memory>
#include <optional>

class QPlainTextEdit;

namespace vellora {

struct StoredTaskNotes;
namespace sql {
template<typename T>
class WatchedQuery;
}

// "Task notes": a multi-line field, 560 px wide, 6 to 12 lines tall as the text grows. Enter
// (with Shift too) breaks the line; Control or Meta with Enter saves. The text goes to
// `store` as typed.
//
// While it is open it follows the stored notes: a change from elsewhere (a pull) replaces the
// text while the user has not edited it; after an edit the text stays, and is stored on the
// server row version it was edited on, so the push meets the other change as a conflict.
class ConversationTaskNotesDialog final : public SavingDialog
{
    Q_OBJECT

public:
    static inline const QString title = QStringLiteral("Task notes");
    static inline const QString hint =
        QStringLiteral("Add task details, links, dependencies, and reminders\u2026");
    static constexpr int fieldWidth = 560;
    static constexpr int minLines = 6;
    static constexpr int maxLines = 12;

    // `typedOnRowVersion`: none unless a change from elsewhere came in under the edit.
    using Store =
        std::function<void(const QString& notes, std::optional<qint64> typedOnRowVersion)>;
    using StoredNotesWatch = sql::WatchedQuery<std::optional<StoredTaskNotes>>;

    ConversationTaskNotesDialog(const QString& initialNotes, Store store, ErrorToast showErrorToast,
                                QWidget* parent = nullptr);
    ~ConversationTaskNotesDialog() override;

    QPlainTextEdit* field() const { return m_field; }
    // Follows the task's stored notes from now on.
    void followStoredNotes(std::unique_ptr<StoredNotesWatch> watch);

protected:
    void submit() override;
    bool isSaveKey(const QKeyEvent& event) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitFieldHeight();
    void takeStoredNotes();

    Store m_store;
    QPlainTextEdit* m_field = nullptr;
    std::unique_ptr<StoredNotesWatch> m_storedNotesWatch;
    // The stored notes as the dialog last knew them, and their server row version.
    QString m_storedNotes;
    std::optional<qint64> m_seenRowVersion;
    // The version the edit was made on, once a change from elsewhere came in under it.
    std::optional<qint64> m_heldRowVersion;
};

} // namespace vellora
