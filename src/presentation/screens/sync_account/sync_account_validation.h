#pragma once

#include <QString>

#include <optional>

namespace vellora {

// Which of the two account forms the user is on.
enum class SyncAccountFormMode
{
    login,
    registration,
};

// The checks of the account forms. Each answers the error text the form shows under the field, or
// none when the text passes. Lengths count UTF-16 code units, as the account service does.
namespace sync_account_validation {

inline constexpr int minimumPasswordLength = 8;
inline constexpr int maximumPasswordLength = 128;
inline constexpr int codeLength = 6;

// Whether the trimmed text has the form of an e-mail address: one or more ASCII letters, digits
// or the few allowed marks before the "@", and at least two dot-separated labels of 1 to 63
// letters, digits or hyphens, none beginning or ending with a hyphen, after it.
bool isEmailAddress(const QString& email);

std::optional<QString> emailError(const QString& email);
// A blank password fails in both modes; only registration checks the length, on the text as typed.
std::optional<QString> passwordError(SyncAccountFormMode mode, const QString& password);
std::optional<QString> verificationCodeError(const QString& code);
std::optional<QString> resetCodeError(const QString& code);
std::optional<QString> newPasswordError(const QString& password);
// The repeat must equal the new password exactly as typed.
std::optional<QString> confirmPasswordError(const QString& newPassword, const QString& repeated);

// What a code field keeps of an edit: its first six decimal digits (ASCII), everything else
// dropped, so a pasted "12 34 56 78" becomes "123456".
QString codeDigits(const QString& text);

} // namespace sync_account_validation

} // namespace vellora
