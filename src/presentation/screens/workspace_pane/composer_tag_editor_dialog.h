#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QLineEdit;
class QPushButton;

namespace vellora {

// How the composer's tag editor stores the tags it was given and where it reports a failure.
struct ComposerTagSaving
{
    // Replaces the tags of the prompt open in the composer; throws (a std::exception whose
    // message a person may read) when it cannot.
    std::function<void(const QStringList& names)> replaceTags;
    std::function<void(const QString& message)> showErrorToast;
};

// "Edit tags": one field with the open prompt's tags in their text form. Save, and Enter or
// keypad Enter anywhere in the dialog (whatever the modifiers), store the parsed field and
// close it. A save runs once: a key that arrives while it runs does nothing. A failed save
// shows its message, keeps the dialog and the text, and lets the user save again.
class ComposerTagEditorDialog final : public QDialog
{
    Q_OBJECT

public:
    static inline const QString title = QStringLiteral("Edit tags");
    static inline const QString hint = QStringLiteral("comma, separated, tags");

    ComposerTagEditorDialog(const QStringList& tagNames, ComposerTagSaving saving,
                            QWidget* parent = nullptr);
    ~ComposerTagEditorDialog() override;

    QLineEdit* field() const { return m_field; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    bool isSaving() const { return m_saving; }

    void save();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    ComposerTagSaving m_store;
    QLineEdit* m_field = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    bool m_saving = false;
};

} // namespace vellora
