#include "presentation/screens/workspace_sidebar/new_task_dialog_priority_validator.h"

#include "core/conversation_priority.h"

namespace vellora {

QValidator::State NewTaskDialogPriorityValidator::validate(QString& input, int&) const
{
    if (input.isEmpty())
        return Acceptable;
    if (input.size() != 1 || !input.front().isDigit())
        return Invalid;
    // Only ASCII digits: other scripts' digits are not typed as priorities.
    const int value = input.front().unicode() - u'0';
    return value >= ConversationPriority::minValue && value <= ConversationPriority::maxValue
               ? Acceptable
               : Invalid;
}

} // namespace vellora
