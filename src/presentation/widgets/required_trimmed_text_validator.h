#pragma once

#include <QString>

#include <optional>

namespace vellora {

// The one-message check of a field that must not be blank. A dialog turns `showErrors` on
// after a refused save, so an empty field is not marked before the user tried.
class RequiredTrimmedTextValidator
{
public:
    explicit RequiredTrimmedTextValidator(QString message)
        : m_message(std::move(message))
    {}

    const QString& message() const { return m_message; }

    // The message when `showErrors` is on and the text is empty once trimmed; otherwise none.
    std::optional<QString> validate(const QString& text, bool showErrors) const;

private:
    QString m_message;
};

} // namespace vellora
