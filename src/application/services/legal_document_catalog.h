#pragma once

#include "core/device_platform_naming.h"
#include "infrastructure/network/auth_session_records.h"

#include <QString>

namespace vellora {

// The legal documents of this build and what identifies them to the account service: their
// versions and the SHA-256 of exactly the bytes the user is shown.
class LegalDocumentCatalog
{
public:
    static inline const QString termsVersion = QStringLiteral("terms-2026-06-22");
    static inline const QString privacyVersion = QStringLiteral("privacy-2026-06-22");
    static inline const QString acceptanceSentence =
        QStringLiteral("I agree to the Terms of Use and End User License Agreement and "
                       "acknowledge the Privacy Policy.");
    // The platform word the service expects, on every build.
    static inline const QString platform = devicePlatformNaming(currentTargetPlatform()).wireName;

    static const QString& termsText();
    static const QString& privacyText();
    // 64 lower-case hexadecimal digits.
    static QString sha256Hex(const QString& text);

    // The versions and hashes with the platform and `locale`, without an app version.
    static LegalAcceptancePayload acceptancePayload(const std::optional<QString>& locale);
};

// The system locale as the service wants it: language and territory joined by "-" ("en-US");
// none for the C locale.
std::optional<QString> systemLocaleTag();

} // namespace vellora
