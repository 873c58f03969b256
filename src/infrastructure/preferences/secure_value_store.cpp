#include "secure_value_store.h"

#include <array>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

// The platform numbers of a missing, locked or refused secure storage.
constexpr std::array<int, 3> unavailableCodes{-128, -25308, -34018};

// QtKeychain's errors that leave no secure storage to use, and a keyring that did not answer in
// time (DeadlineSecureValueStore).
const QStringList& unavailableErrorNames()
{
    static const QStringList names{u"NoBackendAvailable"_s, u"AccessDenied"_s,
                                   u"AccessDeniedByUser"_s, u"NotImplemented"_s, u"TimedOut"_s};
    return names;
}

} // namespace

PlatformSecureStorageError::PlatformSecureStorageError(QString code, std::optional<QString> message,
                                                       QVariant details)
    : std::runtime_error(QString(code + u": "_s + message.value_or(QString())).toStdString())
    , m_code(std::move(code))
    , m_message(std::move(message))
    , m_details(std::move(details))
{}

bool isSecureStorageUnavailablePlatformException(const PlatformSecureStorageError& error)
{
    const QVariant& details = error.details();
    const bool integerDetails =
        details.typeId() == QMetaType::Int || details.typeId() == QMetaType::LongLong;
    const QString message = error.message().value_or(QString());
    for (const int code : unavailableCodes) {
        if (integerDetails && details.toLongLong() == code)
            return true;
        if (message.contains(QString::number(code)))
            return true;
    }
    if (error.code() == u"Libsecret error" && message.contains(u"Failed to unlock the keyring"))
        return true;
    return unavailableErrorNames().contains(error.code());
}

} // namespace vellora
