#pragma once

#include "presentation/widgets/saving_dialog.h"

#include <QStringList>

#include <functional>

class QLineEdit;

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
// close it.
class ComposerTagEditorDialog final : public SavingDialog
{
    Q_OBJECT

public:
    static inline const QString title = QStringLiteral("Edit tags");
    static inline const QString hint = QStringLiteral("comma, separated, tags");

    ComposerTagEditorDialog(const QStringList& tagNames, ComposerTagSaving saving,
                            QWidget* parent = nullptr);
    ~ComposerTagEditorDialog() override;

    QLineEdit* field() const { return m_field; }

protected:
    void submit() override;

private:
    std::function<void(const QStringList& names)> m_replaceTags;
    QLineEdit* m_field = nullptr;
};

} // namespace vellora
