#pragma once

#include <QFuture>
#include <QString>

#include <optional>

namespace vellora {

// Hands the sync clients a bearer token for the signed-in account. Neither call fails: a
// refused or unreachable refresh gives none, and the caller treats that as signed out.
class SyncAccessTokenProvider
{
public:
    virtual ~SyncAccessTokenProvider() = default;
    // The held token while it has time left, else a refreshed one; none when signed out.
    virtual QFuture<std::optional<QString>> getAccessToken() = 0;
    // A new token whatever the held one's state; none when signed out or refused.
    virtual QFuture<std::optional<QString>> refreshAccessToken() = 0;
};

} // namespace vellora
