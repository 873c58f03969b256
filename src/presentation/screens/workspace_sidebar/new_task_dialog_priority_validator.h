#pragma once

#include <QValidator>

namespace vellora {

// The new-task dialog's priority field: nothing, or one digit from 1 to 5. Any other edit is
// refused, so the field keeps what it held.
class NewTaskDialogPriorityValidator final : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString& input, int& position) const override;
};

} // namespace vellora
