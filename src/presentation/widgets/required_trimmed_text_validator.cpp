#include "presentation/widgets/required_trimmed_text_validator.h"

#include "core/utils/text_normalizer.h"

namespace vellora {

std::optional<QString> RequiredTrimmedTextValidator::validate(const QString& text,
                                                              bool showErrors) const
{
    // The same white space as the stored forms trim, so that a text the save refuses as blank
    // also shows the message (QString::trimmed keeps a zero-width no-break space).
    if (showErrors && TextNormalizer::trim(text).isEmpty())
        return m_message;
    return std::nullopt;
}

} // namespace vellora
