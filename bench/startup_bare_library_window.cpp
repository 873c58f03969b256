// What any program has to do to show a library: links the libraries the program links, opens the
// library read-only, runs the query behind its first page and shows a window of the program's size.
// Reports its first frame the way the program does.
#include "bare_window.h"

#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

struct SqliteCloser
{
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

// The program's first page after the open says that the library is open and where; it reads
// the schema version, which tells whether the library may be shown.
constexpr const char* firstPageQuery = "SELECT user_version FROM pragma_user_version";

std::unique_ptr<sqlite3, SqliteCloser> openAndReadFirstPage(const char* path)
{
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(path, &raw, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, SqliteCloser> db(raw);
    sqlite3_stmt* statement = nullptr;
    if (opened != SQLITE_OK ||
        sqlite3_prepare_v2(db.get(), firstPageQuery, -1, &statement, nullptr) != SQLITE_OK)
        return nullptr;
    while (sqlite3_step(statement) == SQLITE_ROW) {
    }
    sqlite3_finalize(statement);
    return db;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: startup_bare_library_window <library file>\n", stderr);
        return 2;
    }
    const auto library = openAndReadFirstPage(argv[1]);
    if (!library) {
        std::fputs("the library could not be read\n", stderr);
        return 1;
    }
    return vellora::bench::showBareWindowUntilFirstFrame();
}
