#pragma once

#include "presentation/widgets/saving_dialog.h"

class QPlainTextEdit;

namespace vellora {

// "Task notes": a multi-line field, 560 px wide, 6 to 12 lines tall as the text grows. Enter
// (with Shift too) breaks the line; Control or Meta with Enter saves. The text goes to
// `store` as typed.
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

    using Store = std::function<void(const QString& notes)>;

    ConversationTaskNotesDialog(const QString& initialNotes, Store store, ErrorToast showErrorToast,
                                QWidget* parent = nullptr);
    ~ConversationTaskNotesDialog() override;

    QPlainTextEdit* field() const { return m_field; }

protected:
    void submit() override;
    bool isSaveKey(const QKeyEvent& event) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitFieldHeight();

    Store m_store;
    QPlainTextEdit* m_field = nullptr;
};

} // namespace vellora
