// The real program with the sync addresses of the tests' fake services, taken from its
// environment, and its secrets kept in memory instead of the user's keyring. End-to-end tests of
// the sync account and the sync commands start it in place of the program built for users.
// With VELLORA_TEST_SIGNED_IN_ACCOUNT set it starts signed in to that account, as the device
// VELLORA_TEST_DEVICE_ID names ("dev-1" when unset).

#include "app/vellora_program.h"
#include "infrastructure/preferences/persistent_auth_session_store.h"
#include "infrastructure/preferences/settings_preference_store.h"
#include "support/in_memory_secure_value_store.h"
#include "support/signed_in_account_replies.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// Saves the session a sign-in would have left, as the program reads it at start.
bool saveSignedInSession(vellora::SecureValueStore& secrets,
                         const vellora::VelloraProgramOptions& options, const QString& accountId,
                         const QString& deviceId)
{
    QDir().mkpath(options.applicationSupportPath);
    vellora::SettingsPreferenceStore preferences(
        QDir(options.applicationSupportPath).filePath(u"preferences.ini"_s));
    vellora::PersistentAuthSessionStore store(
        secrets, preferences,
        options.sync.sessionKeyNamespace.isEmpty()
            ? std::nullopt
            : std::optional(options.sync.sessionKeyNamespace));
    vellora::AuthStoredSession session;
    session.refreshToken = vellora::test::refreshTokenOfDevice(deviceId.toStdString()).c_str();
    session.user = {{"id", "user-1"}, {"email", "me@example.org"}};
    session.account = {{"id", accountId.toStdString()}};
    session.device = {{"clientDeviceId", deviceId.toStdString()}};
    QFuture<void> saved = store.write(session);
    while (!saved.isFinished())
        QCoreApplication::processEvents();
    try {
        saved.waitForFinished();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "the signed-in session could not be saved: %s\n", error.what());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    vellora::test::InMemorySecureValueStore secrets;
    return vellora::runVellora(argc, argv, [&secrets] {
        vellora::VelloraProgramOptions options = vellora::VelloraProgramOptions::current();
        options.sync.pushUrl = qEnvironmentVariable("VELLORA_TEST_SYNC_PUSH_URL");
        options.sync.pullUrl = qEnvironmentVariable("VELLORA_TEST_SYNC_PULL_URL");
        options.secureValues = &secrets;
        const QString account = qEnvironmentVariable("VELLORA_TEST_SIGNED_IN_ACCOUNT");
        const QString device = qEnvironmentVariable("VELLORA_TEST_DEVICE_ID", u"dev-1"_s);
        if (!account.isEmpty() && !saveSignedInSession(secrets, options, account, device))
            std::abort();
        return options;
    });
}
