#include "presentation/widgets/required_trimmed_text_validator.h"

namespace vellora {

std::optional<QString> RequiredTrimmedTextValidator::validate(const QString& text,
                                                              bool showErrors) const
{
    if (showErrors && text.trimmed().isEmpty())
        return m_message;
    return std::nullopt;
}

} // namespace vellora
