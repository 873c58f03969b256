#pragma once

#include "presentation/widgets/saving_dialog.h"

class QLineEdit;

namespace vellora {

// "Rename task": one field with the task's title. The text goes to `rename` as typed (the
// library trims it and keeps a blank title as none, shown as "Untitled task"); Enter or keypad
// Enter anywhere in the dialog saves, whatever the modifiers.
class RenameConversationDialog final : public SavingDialog
{
    Q_OBJECT

public:
    static inline const QString title = QStringLiteral("Rename task");
    static inline const QString hint = QStringLiteral("Task title");

    using Rename = std::function<void(const QString& title)>;

    RenameConversationDialog(const QString& initialTitle, Rename rename, ErrorToast showErrorToast,
                             QWidget* parent = nullptr);
    ~RenameConversationDialog() override;

    QLineEdit* field() const { return m_field; }

protected:
    void submit() override;

private:
    Rename m_rename;
    QLineEdit* m_field = nullptr;
};

} // namespace vellora
