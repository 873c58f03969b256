#pragma once

#include "support/fake_sync_service.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace vellora::test {

// The refresh token a signed-in device keeps: it names the device, so that one service can
// tell several devices of the account apart when they refresh.
inline std::string refreshTokenOfDevice(const std::string& deviceId)
{
    return "refresh-" + deviceId;
}

// The device whose refresh token a refresh request sends; `fallback` for any other token.
inline std::string refreshingDevice(const FakeSyncService::Request& request,
                                    const std::string& fallback)
{
    const auto body = nlohmann::json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains("refreshToken") || !body["refreshToken"].is_string())
        return fallback;
    const std::string token = body["refreshToken"].get<std::string>();
    const std::string prefix = refreshTokenOfDevice({});
    return token.starts_with(prefix) && token.size() > prefix.size() ? token.substr(prefix.size())
                                                                     : fallback;
}

// The account calls of account "acc" (user "user-1") on the sync service's host, for a hook of
// FakeSyncService: a refresh hands out a fresh token that never expires for the device the
// refresh token names (`deviceId` for any other), and the legal status says the current terms
// are accepted. Nothing for any other request.
inline std::optional<FakeSyncService::Reply>
signedInAccountReply(const FakeSyncService::Request& request, const std::string& deviceId = "dev-1")
{
    if (request.rawPath == "/api/v1/auth/refresh") {
        const std::string device = refreshingDevice(request, deviceId);
        return FakeSyncService::Reply{
            200, R"({"accessToken":"access","refreshToken":")" + refreshTokenOfDevice(device) +
                     R"(","accessTokenExpiresAt":"2099-01-01T00:00:00Z",)"
                     R"("user":{"id":"user-1","email":"me@example.org"},)"
                     R"("account":{"id":"acc"},"device":{"clientDeviceId":")" +
                     device + R"("}})"};
    }
    if (request.rawPath == "/api/v1/legal/status")
        return FakeSyncService::Reply{
            200, R"({"termsVersion":"1","privacyVersion":"1","termsDocumentHash":"t",)"
                 R"("privacyDocumentHash":"p","acceptanceTextHash":"a",)"
                 R"("accepted":true,"requiresAcceptance":false,"acceptedAt":null})"};
    return std::nullopt;
}

} // namespace vellora::test
