#pragma once

#include <sqlite3.h>

namespace vellora::e2e {

// Closes a library file the test opened with sqlite3 to read what the program left behind.
struct SqliteCloser
{
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

} // namespace vellora::e2e
