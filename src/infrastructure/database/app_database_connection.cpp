#include "infrastructure/database/app_database_connection.h"

#include "infrastructure/database/legacy_database_converter.h"
#include "infrastructure/database/legacy_database_key.h"

#include <QDir>
#include <QFileInfo>

namespace vellora {

void prepareAppDatabaseFile(const QString& path)
{
    const QString key = LegacyDatabaseKey::currentHexKey();
    prepareAppDatabaseFile(
        path, LegacyDatabaseConverter(key.isEmpty() ? QStringList() : QStringList{key}));
}

void prepareAppDatabaseFile(const QString& path, const LegacyDatabaseConverter& converter)
{
    const QFileInfo file(path);
    if (!QDir().mkpath(file.absolutePath())) {
        throw AppDatabaseFileError(
            QStringLiteral("The folder of the local database could not be created: %1")
                .arg(QDir::toNativeSeparators(file.absolutePath()))
                .toStdString());
    }
    // A missing or empty file becomes a new database when SQLite opens it.
    if (!file.exists() || file.size() == 0)
        return;
    const LegacyDatabaseConverter::PlaintextProbe probe =
        LegacyDatabaseConverter::probePlaintext(path);
    if (probe.readable)
        return;
    // Only a file that is no plaintext database can be an encrypted one; any other cause is
    // named, so that nobody goes looking for a key when the folder is read-only or the disk
    // failed.
    if (!probe.isNotADatabase()) {
        throw AppDatabaseFileError(
            QStringLiteral("The local database could not be opened: %1 (SQLite error %2).")
                .arg(probe.message)
                .arg(probe.resultCode)
                .toStdString());
    }
    if (!converter.decryptToPlaintext(path)) {
        throw AppDatabaseFileError("The local database could not be opened as plaintext or "
                                   "decrypted with the legacy compatibility keys.");
    }
}

} // namespace vellora
