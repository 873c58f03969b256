#pragma once

#include "support/fake_sync_service.h"

#include <optional>
#include <string>

namespace vellora::test {

// The account calls of account "acc" (user "user-1") on the sync service's host, for a hook of
// FakeSyncService: a refresh hands out a fresh token that never expires for device `deviceId`,
// and the legal status says the current terms are accepted. Nothing for any other request.
inline std::optional<FakeSyncService::Reply>
signedInAccountReply(const FakeSyncService::Request& request, const std::string& deviceId = "dev-1")
{
    if (request.rawPath == "/api/v1/auth/refresh")
        return FakeSyncService::Reply{200,
                                      R"({"accessToken":"access","refreshToken":"refresh",)"
                                      R"("accessTokenExpiresAt":"2099-01-01T00:00:00Z",)"
                                      R"("user":{"id":"user-1","email":"me@example.org"},)"
                                      R"("account":{"id":"acc"},"device":{"clientDeviceId":")" +
                                          deviceId + R"("}})"};
    if (request.rawPath == "/api/v1/legal/status")
        return FakeSyncService::Reply{
            200, R"({"termsVersion":"1","privacyVersion":"1","termsDocumentHash":"t",)"
                 R"("privacyDocumentHash":"p","acceptanceTextHash":"a",)"
                 R"("accepted":true,"requiresAcceptance":false,"acceptedAt":null})"};
    return std::nullopt;
}

} // namespace vellora::test
