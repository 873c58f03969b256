#include "fuzz_entries.h"
#include "fuzz_input.h"

#include "core/utils/clock.h"
#include "infrastructure/database/app_database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace vellora::fuzz {

namespace {

// SQLite's own verdict on the file, read without the program's code in between.
QString integrityOf(const QString& path)
{
    sqlite3* handle = nullptr;
    const QByteArray name = QFile::encodeName(path);
    QString verdict = u"cannot open"_s;
    if (sqlite3_open_v2(name.constData(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(handle, "PRAGMA integrity_check;", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            verdict =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(handle);
    return verdict;
}

} // namespace

void libraryFile(QByteArrayView bytes)
{
    static const QTemporaryDir folder;
    static SystemClock clock;
    const QString path = folder.filePath(u"data.sqlite"_s);
    for (const QString& suffix : {u""_s, u"-wal"_s, u"-shm"_s, u"-journal"_s, u".decrypted"_s})
        QFile::remove(path + suffix);
    {
        QFile file(path);
        require(file.open(QIODevice::WriteOnly), "cannot write the library copy");
        file.write(bytes.data(), bytes.size());
    }

    const bool soundBefore = integrityOf(path) == u"ok"_s;
    bool opened = false;
    {
        AppDatabase database(path, clock);
        try {
            database.waitForOpen();
            opened = true;
            database.close();
        } catch (const std::exception&) {
            // The storage error page shows what stopped the open; the file must be as good as
            // SQLite found it.
        }
    }
    // A sound library the program opened and upgraded is still sound when it lets go of it.
    if (opened && soundBefore) {
        const QString verdict = integrityOf(path);
        require(verdict == u"ok"_s, "the opened library fails the integrity check", verdict);
    }
}

} // namespace vellora::fuzz
