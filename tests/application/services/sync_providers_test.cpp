/*
 * Tests the session-backed push context provider and the library-guarded access token provider,
 * which share one library sync binding controller over the fixture's session and binding
 * repository. The first context asked for binds an unbound library to the signed-in account. After
 * that, contexts and tokens are handed out only while that account is signed in. The tests also
 * cover which device object fields give the device id and name, how the platform word in a name
 * the service made is swapped for the local system's, taking a device id from a refreshed session,
 * and binding failures reaching the caller.
 */
#include "application/services/library_guarded_sync_access_token_provider.h"
#include "application/services/library_sync_binding_controller.h"
#include "application/services/sync_push_context_provider.h"

#include "library_binding_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace Qt::StringLiterals;

namespace vellora {

// Found by the test framework through the type's namespace.
void PrintTo(const SyncPushContext& context, std::ostream* out)
{
    *out << context.accountId.toStdString() << ' ' << context.deviceId.toStdString() << ' '
         << context.deviceDisplayName.toStdString();
}

namespace {

using namespace test;

// The binding is declared before both providers, so it already exists when they take it.
class SyncProvidersTest : public LibraryBindingTest
{
protected:
    std::optional<SyncPushContext> currentContext()
    {
        return awaitResult(contexts.getCurrentContext());
    }

    LibrarySyncBindingController binding{repository, session, clock};
    SessionBackedSyncPushContextProvider contexts{
        session, binding, deviceIds, devicePlatformNaming(TargetPlatform::linuxDesktop)};
    LibraryGuardedSyncAccessTokenProvider tokens{session, binding};
};

TEST_F(SyncProvidersTest, AnUnboundLibraryIsBoundToTheSignedInAccountByTheFirstContext)
{
    signInWithDevice(accountA, R"({"clientDeviceId":"laptop-7","displayName":"Ann's laptop"})");

    EXPECT_EQ(currentContext(), (SyncPushContext{u"acc-A"_s, u"laptop-7"_s, u"Ann's laptop"_s}));

    const std::optional<LibrarySyncBinding> stored = repository.readBinding();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->accountId, u"acc-A"_s);
    // The signed-in session's token comes back as is; a refresh yields "access-1" after exactly
    // one call to the refresh route.
    EXPECT_EQ(awaitResult(tokens.getAccessToken()), std::optional(u"access"_s));
    EXPECT_EQ(awaitResult(tokens.refreshAccessToken()), std::optional(u"access-1"_s));
    EXPECT_EQ(service.count("auth/refresh"), 1);
}

TEST_F(SyncProvidersTest, NothingIsHandedOutUnlessTheLibraryBelongsToTheSignedInAccount)
{
    const struct
    {
        const char* name;
        std::optional<TestAccount> signedIn;
    } cases[] = {{"another account signed in", accountB}, {"signed out", std::nullopt}};
    // The library is bound to acc-A before each sign-in state is tried.
    bindTo(u"acc-A"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.signedIn)
            signInWithDevice(*c.signedIn, R"({"clientDeviceId":"laptop-7"})");
        else
            signOut();

        EXPECT_EQ(currentContext(), std::nullopt);
        EXPECT_EQ(awaitResult(tokens.getAccessToken()), std::nullopt);
        EXPECT_EQ(awaitResult(tokens.refreshAccessToken()), std::nullopt);
        EXPECT_EQ(service.count("auth/refresh"), 0);
        // A refused request leaves the binding with acc-A and never calls the refresh route.
        EXPECT_EQ(repository.readBinding()->accountId, u"acc-A"_s);
    }
}

TEST_F(SyncProvidersTest, TheDeviceIsNamedByTheFirstTextOfItsDeviceObject)
{
    const struct
    {
        const char* device;
        QString deviceId;
        QString displayName;
    } cases[] = {
        // The fixture's stored device id is "device-1".
        {R"({})", u"device-1"_s, u"device-1"_s},
        {R"({"name":"Laptop"})", u"device-1"_s, u"Laptop"_s},
        {R"({"clientDeviceId":"laptop-7"})", u"laptop-7"_s, u"laptop-7"_s},
        {R"({"clientDeviceId":"laptop-7","displayName":"   ","name":"Laptop"})", u"laptop-7"_s,
         u"Laptop"_s},
        {R"({"deviceId":" laptop-7 ","displayName":5,"deviceName":" Desk "})", u"laptop-7"_s,
         u"Desk"_s},
    };
    bindTo(u"acc-A"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        signInWithDevice(accountA, c.device);

        EXPECT_EQ(currentContext(), (SyncPushContext{u"acc-A"_s, c.deviceId, c.displayName}));
    }
}

TEST_F(SyncProvidersTest, TheDevicesNameSaysItsOwnSystemNotTheWordTheServiceWasSent)
{
    // The service names the device after the platform word it was sent, "WINDOWS" on Linux too.
    bindTo(u"acc-A"_s);
    // Signed in on Linux, the service's "Windows device-3" is shown as "Linux device-3". The
    // provider built for Windows keeps the name as sent.
    signInWithDevice(accountA, R"({"clientDeviceId":"device-3","displayName":"Windows device-3"})");
    EXPECT_EQ(currentContext(), (SyncPushContext{u"acc-A"_s, u"device-3"_s, u"Linux device-3"_s}));

    SessionBackedSyncPushContextProvider onWindows{session, binding, deviceIds,
                                                   devicePlatformNaming(TargetPlatform::windows)};
    EXPECT_EQ(awaitResult(onWindows.getCurrentContext()),
              (SyncPushContext{u"acc-A"_s, u"device-3"_s, u"Windows device-3"_s}));
}

TEST(OwnDeviceDisplayNameTest, ReplacesOnlyTheWholeWordOfTheWireName)
{
    const DevicePlatformNaming onLinux = devicePlatformNaming(TargetPlatform::linuxDesktop);
    // Lowercase "windows" is replaced as well, while "Windowsill" is left alone because only the
    // whole word matches. With Windows naming, every name comes back unchanged.
    EXPECT_EQ(onLinux.wireName, u"WINDOWS"_s);
    const struct
    {
        QString serviceName;
        QString shown;
    } cases[] = {
        {u"Windows device-3"_s, u"Linux device-3"_s},
        {u"WINDOWS"_s, u"Linux"_s},
        {u"Ann's windows laptop"_s, u"Ann's Linux laptop"_s},
        {u"Windowsill desk"_s, u"Windowsill desk"_s},
        {u"device-3"_s, u"device-3"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serviceName.toStdString());
        EXPECT_EQ(ownDeviceDisplayName(c.serviceName, onLinux), c.shown);
        EXPECT_EQ(
            ownDeviceDisplayName(c.serviceName, devicePlatformNaming(TargetPlatform::windows)),
            c.serviceName);
    }
}

TEST_F(SyncProvidersTest, ASessionWithoutDeviceIdTakesTheOneARefreshBrings)
{
    // The session carries no device id, so the context takes clientDeviceId from the scripted
    // refresh reply; with no name given, that id is the name as well.
    signInWithDevice(accountA, R"({})", "null");
    service.script("auth/refresh",
                   {.body = sessionReply(accountA, R"({"clientDeviceId":"refreshed-9"})")});

    EXPECT_EQ(currentContext(), (SyncPushContext{u"acc-A"_s, u"refreshed-9"_s, u"refreshed-9"_s}));
}

TEST_F(SyncProvidersTest, AFailingBindingReachesTheCaller)
{
    signInWithDevice(accountA, R"({"clientDeviceId":"laptop-7"})");
    breakBindingTable();

    EXPECT_ANY_THROW(currentContext());
    EXPECT_ANY_THROW(awaitResult(tokens.getAccessToken()));
    // EXPECT_ANY_THROW does not end the test, so the table is always restored after the checks.
    restoreBindingTable();
}

} // namespace
} // namespace vellora
