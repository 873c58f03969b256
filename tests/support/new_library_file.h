#pragma once

#include "infrastructure/database/app_database.h"

#include "support/manual_clock.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QString>

#include <stdexcept>

namespace vellora::test {

// Puts a new library file at `path`, as the first open of a missing file leaves it: the schema
// and the default project. Making the schema costs the sanitized build about a tenth of a second
// a library, more than most tests that start from an empty library spend on the rest, so the
// process makes one and copies it; each test still has a file of its own. Opening the copy runs
// the steps of every open (the default project rewritten with the opening clock's time), so it
// holds what a new file opened at that time holds. Tests of making a new file open a missing one.
inline void putNewLibraryFile(const QString& path)
{
    static const TempDir folder;
    static const QString made = [] {
        const QString file = folder.filePath(QStringLiteral("data.sqlite"));
        ManualClock clock;
        AppDatabase database(file, clock);
        database.waitForOpen();
        // Everything in the main file, so that the copy needs no write-ahead log beside it.
        database.checkpoint();
        return file;
    }();
    if (!QFile::copy(made, path))
        throw std::runtime_error("could not copy a new library to " + path.toStdString());
}

} // namespace vellora::test
