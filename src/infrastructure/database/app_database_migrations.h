#pragma once

#include <stdexcept>

namespace vellora::sql {
class Connection;
}

namespace vellora {

class Clock;

// A library file written by a newer version of the program. It is left as it was.
class NewerDatabaseVersionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The on-upgrade step of the library database: brings a file written by an older version of the
// program to the current schema in place, keeping every row. Each step is guarded and safe to
// run again, so an upgrade that failed half-way is finished by the next open. Throws
// NewerDatabaseVersionError, before changing anything, when `from` is above `to`. `clock` gives
// the time the steps write.
void upgradeAppDatabase(sql::Connection& connection, int from, int to, const Clock& clock);

// Creates, at its current definition, every table, index and full-text table of the library that
// the file lacks, in creation order; each sync index only where what it indexes exists. Builds a
// new file whole.
void createMissingSchemaObjects(sql::Connection& connection);

} // namespace vellora
