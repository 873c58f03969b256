#pragma once

#include <QUrl>

namespace vellora {

// The absolute addresses of the account service, derived from the build's sync URL.
struct AuthApiEndpoints
{
    QUrl registration; // "register", a keyword in C++
    QUrl login;
    QUrl refresh;
    QUrl logout;
    QUrl emailVerificationConfirm;
    QUrl emailVerificationResend;
    QUrl passwordResetRequest;
    QUrl passwordResetConfirm;
    QUrl legalStatus;
    QUrl legalAcceptance;
    QUrl accountDeletionRequests;

    bool operator==(const AuthApiEndpoints&) const = default;
};

} // namespace vellora
