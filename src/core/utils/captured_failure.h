#pragma once

#include <QString>

#include <exception>
#include <typeindex>

namespace vellora {

// A failure kept inside a published state: the original exception for whoever rethrows it,
// and its text for whoever shows it. Two failures are equal when their exception types and
// texts are, so a state that fails again the same way is not published anew.
class CapturedFailure
{
public:
    explicit CapturedFailure(std::exception_ptr error);

    const std::exception_ptr& error() const { return m_error; }
    const QString& text() const { return m_text; }

    bool operator==(const CapturedFailure& other) const
    {
        return m_type == other.m_type && m_text == other.m_text;
    }

private:
    std::exception_ptr m_error;
    std::type_index m_type;
    QString m_text;
};

} // namespace vellora
