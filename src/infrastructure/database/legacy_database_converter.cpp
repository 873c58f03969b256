/*
 * Turns an encrypted legacy library file into a plaintext SQLite file in place by driving an
 * external sqlcipher command-line program through QProcess. decryptToPlaintext tries each key with
 * openWithHexKey, which runs a probe script and reads user_version from the last output line. The
 * first key that opens is handed to decryptWithHexKey. That step exports to a sibling ".decrypted"
 * copy, checks the copy opens as plaintext, drops the WAL and SHM files and renames the copy over
 * the original. probePlaintext tests a file with the program's own connection without creating it.
 * No program or no working key returns false; a failure after a key opens throws with the key
 * masked.
 */
#include "infrastructure/database/legacy_database_converter.h"

#include "build_config.h"

#include "infrastructure/database/legacy_database_key.h"
#include "infrastructure/database/sql/connection.h"
#include "infrastructure/database/sql/sql_error.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

namespace vellora {
namespace {

// Shared message for when the export succeeded but the copy fails the plaintext check.
const QString decryptedToPlaintextMessage =
    QStringLiteral("The local database could not be decrypted to plaintext.");

// A text as an SQL string literal; the only way outside text enters the scripts below.
QByteArray sqlText(const QString& text)
{
    // Doubling single quotes keeps the text inside one literal: it's becomes 'it''s'.
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("''"));
    return '\'' + quoted.toUtf8() + '\'';
}

QByteArray keyStatement(const QString& hexKey)
{
    return "PRAGMA hexkey = '" + hexKey.toLatin1() + "';\n";
}

std::filesystem::path fileSystemPath(const QString& path)
{
    // Built from UTF-16 so non-ASCII paths convert to the native encoding of std::filesystem.
    return std::filesystem::path(path.toStdU16String());
}

bool isMissingOrEmpty(const QString& path)
{
    const QFileInfo info(path);
    // A zero-length log counts as absent, since a TRUNCATE checkpoint leaves the -wal file in
    // place but empty.
    return !info.exists() || info.size() == 0;
}

void removeFileWithCompanions(const QString& path)
{
    for (const QString& suffix :
         {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        // The return value is ignored, so companions that do not exist are simply skipped.
        QFile::remove(path + suffix);
    }
}

} // namespace

LegacyDatabaseConverter::LegacyDatabaseConverter(QStringList hexKeys, QString program)
    : m_hexKeys(std::move(hexKeys))
    , m_program(std::move(program))
{
    for (QString& key : m_hexKeys) {
        // Throws on the first invalid key; keys before it have already been lowercased, but the
        // object is never built.
        if (!LegacyDatabaseKey::isValidHexKey(key))
            throw std::invalid_argument("a legacy database key must be 64 hexadecimal digits");
        key = key.toLower();
    }
}

QString LegacyDatabaseConverter::defaultProgram()
{
    return QString::fromUtf8(build::sqlcipherProgram);
}

bool LegacyDatabaseConverter::PlaintextProbe::isNotADatabase() const
{
    // SQLite extended result codes keep the primary code in the low byte, so an extended "not a
    // database" code still matches.
    return (resultCode & 0xff) == SQLITE_NOTADB;
}

LegacyDatabaseConverter::PlaintextProbe LegacyDatabaseConverter::probePlaintext(const QString& path)
{
    PlaintextProbe probe;
    // The connection below is opened with createIfMissing off; this check reports a missing file
    // as SQLITE_CANTOPEN without opening anything.
    if (!QFileInfo::exists(path)) {
        probe.resultCode = SQLITE_CANTOPEN;
        probe.message = QStringLiteral("the file does not exist");
        return probe;
    }
    try {
        sql::ConnectionOptions options;
        options.createIfMissing = false;
        sql::Connection connection(path, options);
        // Reading sqlite_master forces the header to be read, so an encrypted or foreign file
        // fails here with an SqlError.
        connection.selectValue<qint64>(QStringLiteral("SELECT count(*) FROM sqlite_master;"));
        probe.readable = true;
    } catch (const sql::SqlError& error) {
        probe.resultCode = error.resultCode();
        probe.message = error.sqliteMessage();
    }
    return probe;
}

bool LegacyDatabaseConverter::canOpenPlaintext(const QString& path)
{
    return probePlaintext(path).readable;
}

bool LegacyDatabaseConverter::decryptToPlaintext(const QString& path) const
{
    // With no program there is no way to decrypt, and this is reported as "no key matched" rather
    // than as an error.
    if (m_program.isEmpty())
        return false;
    const QString absolutePath = QFileInfo(path).absoluteFilePath();
    // Keys are tried in constructor order. Once a key opens, a failed conversion throws instead of
    // trying the next key.
    for (const QString& key : m_hexKeys) {
        if (const std::optional<int> userVersion = openWithHexKey(absolutePath, key)) {
            decryptWithHexKey(absolutePath, key, *userVersion);
            return true;
        }
    }
    return false;
}

std::optional<int> LegacyDatabaseConverter::openWithHexKey(const QString& path,
                                                           const QString& hexKey) const
{
    // Under a wrong key the sqlite_master read fails, and -bail makes the run report failure.
    const ProgramRun probe =
        run(path, keyStatement(hexKey) + "SELECT count(*) FROM sqlite_master;\n"
                                         "PRAGMA user_version;\n");
    if (!probe.succeeded)
        return std::nullopt;
    // The output holds the count line, then the user_version line. For "12\n3\n" the last line
    // gives 3.
    const QList<QByteArray> lines = probe.output.trimmed().split('\n');
    bool isNumber = false;
    const int userVersion = lines.last().trimmed().toInt(&isNumber);
    if (!isNumber)
        return std::nullopt;
    return userVersion;
}

void LegacyDatabaseConverter::decryptWithHexKey(const QString& path, const QString& hexKey,
                                                int userVersion) const
{
    // The copy is written beside the file, so the final move stays on one file system and
    // replaces the file in one step.
    const QString copyPath = path + QStringLiteral(".decrypted");
    // Clears leftovers from an earlier failed run, since ATTACH would otherwise open an existing
    // file instead of a new one.
    removeFileWithCompanions(copyPath);

    // The export reads through any write-ahead log of the file, so the copy holds the logged
    // changes; the checkpoint folds them into the file itself, so no log is left that would
    // belong to the encrypted file once the copy has replaced it.
    const ProgramRun conversion = run(path, keyStatement(hexKey) +
                                                "SELECT count(*) FROM sqlite_master;\n"
                                                "PRAGMA wal_checkpoint(TRUNCATE);\n"
                                                "ATTACH DATABASE " +
                                                sqlText(copyPath) +
                                                " AS plaintext KEY '';\n"
                                                "SELECT sqlcipher_export('plaintext');\n"
                                                "PRAGMA plaintext.user_version = " +
                                                QByteArray::number(userVersion) +
                                                ";\n"
                                                "DETACH DATABASE plaintext;\n");
    if (!conversion.succeeded) {
        removeFileWithCompanions(copyPath);
        QString reason = conversion.error;
        // The program's error text may echo the script, key included. The match ignores case
        // because the key is stored lowercase while the output's case is not fixed.
        reason.replace(hexKey, QStringLiteral("<key>"), Qt::CaseInsensitive);
        throw LegacyDatabaseConversionError(
            QStringLiteral("The local database could not be converted to plaintext: %1")
                .arg(reason)
                .toStdString());
    }
    // The copy must open without a key, and the checkpoint must have emptied the log; otherwise
    // the original is left untouched.
    if (!canOpenPlaintext(copyPath) || !isMissingOrEmpty(path + QStringLiteral("-wal"))) {
        removeFileWithCompanions(copyPath);
        throw LegacyDatabaseConversionError(decryptedToPlaintextMessage.toStdString());
    }

    // Companions are removed before the rename, so the plaintext file is never paired with the
    // encrypted file's log.
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    std::error_code error;
    // The error_code overload reports failure without throwing; on failure the original file keeps
    // its encrypted contents.
    std::filesystem::rename(fileSystemPath(copyPath), fileSystemPath(path), error);
    if (error) {
        removeFileWithCompanions(copyPath);
        throw LegacyDatabaseConversionError(
            QStringLiteral("The local database could not be replaced by its plaintext copy: %1")
                .arg(QString::fromStdString(error.message()))
                .toStdString());
    }
}

LegacyDatabaseConverter::ProgramRun LegacyDatabaseConverter::run(const QString& path,
                                                                 const QByteArray& script) const
{
    QProcess process;
    // No start-up file: a user's ~/.sqliterc must not change what the script does. -bail stops
    // at the first failing statement and makes the exit code report it.
    process.start(m_program, {QStringLiteral("-batch"), QStringLiteral("-bail"),
                              QStringLiteral("-init"), QProcess::nullDevice(),
                              QStringLiteral("-noheader"), QStringLiteral("-list"), path});
    ProgramRun result;
    // Returns with only the error set; no script is written and no output is read.
    if (!process.waitForStarted()) {
        result.error = QStringLiteral("the sqlcipher program could not be started");
        return result;
    }
    process.write(script);
    process.closeWriteChannel();
    // m_timeout is counted in milliseconds. On timeout the process is killed, then waited for so
    // it does not outlive the call.
    if (!process.waitForFinished(static_cast<int>(m_timeout.count()))) {
        process.kill();
        process.waitForFinished();
        result.error = QStringLiteral("the sqlcipher program did not finish in time");
        return result;
    }
    result.output = process.readAllStandardOutput();
    // A crash counts as failure just like a non-zero exit code. Standard error is kept in both
    // cases for the caller's message.
    result.succeeded = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    result.error = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return result;
}

} // namespace vellora
