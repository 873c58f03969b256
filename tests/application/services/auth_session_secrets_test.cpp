/*
 * Checks that the auth session manager never writes a token or the password to disk. It runs over
 * a real log file sink and a real preferences file, with a fake account service and an in-memory
 * secure store. The test signs in, refreshes, fails a secure save, is refused a refresh and signs
 * out, in that order. After each phase it scans every byte under the log folder and the
 * preferences file for each known secret.
 */
#include "application/services/auth_session_manager.h"

#include "core/logging/app_logger.h"
#include "core/logging/file_app_log_sink.h"
#include "core/utils/id_generator.h"
#include "infrastructure/network/auth_api_client.h"
#include "infrastructure/network/qt_http_client.h"
#include "infrastructure/preferences/persistent_auth_session_store.h"
#include "infrastructure/preferences/settings_preference_store.h"
#include "infrastructure/preferences/sync_device_id_provider.h"
#include "support/fake_account_service.h"
#include "support/future_wait.h"
#include "support/in_memory_secure_value_store.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Every byte the program leaves in its log folder and in its preferences file.
QByteArray filesUnder(const QStringList& paths)
{
    QByteArray all;
    for (const QString& path : paths) {
        QDirIterator files(path, QDir::Files, QDirIterator::Subdirectories);
        // When the iterator yields nothing (the path is a plain file, or an empty or missing
        // folder), the path itself is tried. A missing path fails to open and adds no bytes.
        QStringList found = files.hasNext() ? QStringList() : QStringList{path};
        while (files.hasNext())
            found.append(files.next());
        for (const QString& file : found) {
            QFile reader(file);
            if (reader.open(QIODevice::ReadOnly))
                all += reader.readAll();
        }
    }
    return all;
}

std::string secretSessionReply(const std::string& n)
{
    // For n = "2" the reply carries "AT-secret-2" and "RT-secret-2", which match entries in the
    // test's secrets list.
    return R"({"accessToken":"AT-secret-)" + n + R"(","refreshToken":"RT-secret-)" + n +
           R"(","accessTokenExpiresAt":null,"user":{"id":"user-1","email":"a@b.c"},)"
           R"("account":{"id":"acc-1"},"device":{"clientDeviceId":"device-1"}})";
}

// Signs in, refreshes, fails a save, is refused a refresh and signs out over the real
// preferences file and log file: neither ever holds a token or the password, though both are
// written on the way.
TEST(AuthSessionSecretsTest, NoTokenOrPasswordReachesTheLogOrThePreferencesFile)
{
    test::TempDir temp;
    const QString logFolder = temp.filePath(u"logs"_s);
    const QString iniFile = temp.filePath(u"preferences.ini"_s);
    const QByteArray password = "pw-Secret 1";
    // Holds the password and every token from the three scripted replies. Each is matched as a raw
    // substring of the written bytes.
    const QList<QByteArray> secrets = {password,      "AT-secret-1", "RT-secret-1", "AT-secret-2",
                                       "RT-secret-2", "AT-secret-3", "RT-secret-3"};

    AppLogger logger([logFolder] { return createDefaultAppLogFileSink(logFolder); });
    test::waitForFinished(logger.initialize());
    test::ManualClock clock;
    QtHttpClient http{clock};
    test::FakeAccountService service;
    HttpAuthApiClient client{http, service.endpoints()};
    test::InMemorySecureValueStore secure;
    SettingsPreferenceStore preferences(iniFile);
    PersistentAuthSessionStore store{secure, preferences};
    IdGenerator ids;
    SharedPreferencesSyncDeviceIdProvider deviceIds{ids, preferences};
    AuthSessionManager manager{store, deviceIds, &client, clock, logger};

    // Returns the scanned bytes so a step can also require expected non-secret text. That shows
    // the files were really written, not merely empty.
    const auto expectNoSecretWritten = [&](const char* step) {
        SCOPED_TRACE(step);
        // Syncing and flushing first ensures buffered writes are on disk before the scan, so the
        // check cannot pass on missing data.
        preferences.sync();
        test::waitForFinished(logger.flush());
        const QByteArray written = filesUnder({logFolder, iniFile});
        for (const QByteArray& secret : secrets)
            EXPECT_FALSE(written.contains(secret)) << secret.toStdString();
        return written;
    };

    service.script("auth/login", {200, secretSessionReply("1")});
    test::waitForFinished(manager.login(u" a@b.c "_s, QString::fromUtf8(password)));
    EXPECT_TRUE(expectNoSecretWritten("signed in").contains("acc-1"))
        << "the session's metadata is in the preferences file";

    service.script("auth/refresh", {200, secretSessionReply("2")});
    // Getting the second reply's token shows the refresh reply was consumed and stored.
    EXPECT_EQ(test::awaitResult(manager.getAccessToken()), u"AT-secret-2"_s);
    expectNoSecretWritten("refreshed");

    // From here the secure store refuses writes, so the next login's save fails and its failure
    // must appear in the log without secrets.
    secure.failure = PlatformSecureStorageError(u"OtherError"_s, u"write refused"_s, QVariant());
    service.script("auth/login", {200, secretSessionReply("3")});
    test::waitForFinished(manager.login(u"a@b.c"_s, QString::fromUtf8(password)));
    EXPECT_TRUE(expectNoSecretWritten("a save failed").contains("auth session persistence failed"))
        << "the failure is in the log";

    secure.failure.reset();
    test::waitForFinished(manager.login(u"a@b.c"_s, QString::fromUtf8(password)));
    // A 401 refresh yields no token. The following login gives logout a signed-in session to end.
    service.script("auth/refresh", {401, R"({"code":"invalid_refresh_token"})"});
    EXPECT_EQ(test::awaitResult(manager.refreshAccessToken()), std::nullopt);
    test::waitForFinished(manager.login(u"a@b.c"_s, QString::fromUtf8(password)));
    test::waitForFinished(manager.logout());
    expectNoSecretWritten("refused and signed out");
    EXPECT_EQ(manager.status(), AuthSessionStatus::signedOut);

    // Awaiting close lets the final log writes finish before the temporary folder goes away.
    test::waitForFinished(logger.close());
}

} // namespace
} // namespace vellora
