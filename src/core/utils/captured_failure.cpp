#include "core/utils/captured_failure.h"

#include <typeinfo>
#include <utility>

namespace vellora {

namespace {

// Exceptions that are not std::exception have neither a type we can name nor a text.
struct UnknownFailure
{};

} // namespace

CapturedFailure::CapturedFailure(std::exception_ptr error)
    : m_error(std::move(error))
    , m_type(typeid(UnknownFailure))
    , m_text(QStringLiteral("Unknown error"))
{
    try {
        if (m_error)
            std::rethrow_exception(m_error);
    } catch (const std::exception& failure) {
        m_type = typeid(failure);
        m_text = QString::fromUtf8(failure.what());
    } catch (...) {
    }
}

} // namespace vellora
