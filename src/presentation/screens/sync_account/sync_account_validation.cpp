/*
 * Form checks for the account screens, each returning the message shown under a field or none.
 * Code checks trim first and then need exactly six ASCII digits; password checks reject blank text
 * first and only then apply the 8 to 128 length bounds.
 */
#include "presentation/screens/sync_account/sync_account_validation.h"

#include <QRegularExpression>

namespace vellora::sync_account_validation {

namespace {

const QRegularExpression& emailPattern()
{
    // Built once and reused; the case-insensitive option lets the A-Z ranges also accept lowercase
    // letters.
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Z0-9](?:[A-Z0-9-]{0,61}[A-Z0-9])?"
                       "(?:\\.[A-Z0-9](?:[A-Z0-9-]{0,61}[A-Z0-9])?)+$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

bool isSixDigits(const QString& code)
{
    // Anchored at both ends, so "1234567" or "12345a" fail.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{6}$"));
    return pattern.match(code).hasMatch();
}

std::optional<QString> codeError(const QString& code, const QString& requiredMessage)
{
    // Surrounding spaces are dropped before both checks, so " 123456 " passes.
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return requiredMessage;
    if (!isSixDigits(trimmed))
        return QStringLiteral("Enter the 6-digit code.");
    return std::nullopt;
}

std::optional<QString> lengthError(const QString& password)
{
    // Both bounds are inclusive: 8 and 128 characters pass, 7 and 129 fail.
    if (password.size() < minimumPasswordLength)
        return QStringLiteral("Use at least 8 characters.");
    if (password.size() > maximumPasswordLength)
        return QStringLiteral("Use 128 characters or fewer.");
    return std::nullopt;
}

} // namespace

bool isEmailAddress(const QString& email)
{
    return emailPattern().match(email.trimmed()).hasMatch();
}

std::optional<QString> emailError(const QString& email)
{
    if (email.trimmed().isEmpty())
        return QStringLiteral("Email is required");
    if (!isEmailAddress(email))
        return QStringLiteral("Use a valid email address.");
    return std::nullopt;
}

std::optional<QString> passwordError(SyncAccountFormMode mode, const QString& password)
{
    if (password.trimmed().isEmpty())
        return QStringLiteral("Password is required");
    // Login accepts any non-blank password, whatever its length.
    if (mode == SyncAccountFormMode::login)
        return std::nullopt;
    return lengthError(password);
}

std::optional<QString> verificationCodeError(const QString& code)
{
    return codeError(code, QStringLiteral("Verification code is required"));
}

std::optional<QString> resetCodeError(const QString& code)
{
    return codeError(code, QStringLiteral("Reset code is required"));
}

std::optional<QString> newPasswordError(const QString& password)
{
    if (password.trimmed().isEmpty())
        return QStringLiteral("New password is required");
    return lengthError(password);
}

std::optional<QString> confirmPasswordError(const QString& newPassword, const QString& repeated)
{
    // Only the blank test trims; " abc" and "abc" then count as different.
    if (repeated.trimmed().isEmpty())
        return QStringLiteral("Confirm your new password");
    if (repeated != newPassword)
        return QStringLiteral("Passwords do not match.");
    return std::nullopt;
}

QString codeDigits(const QString& text)
{
    QString digits;
    for (const QChar character : text) {
        // Checked before each character, so the loop stops as soon as six digits are kept; "a1b2"
        // keeps "12".
        if (digits.size() == codeLength)
            break;
        if (character >= u'0' && character <= u'9')
            digits.append(character);
    }
    return digits;
}

} // namespace vellora::sync_account_validation
