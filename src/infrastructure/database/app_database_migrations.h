#pragma once

namespace vellora::sql {
class Connection;
}

namespace vellora {

// The on-upgrade step of the library database: brings a file written by an older version of the
// program to the current schema in place, keeping every row. Throws, before changing anything,
// for a file written by a newer version.
void upgradeAppDatabase(sql::Connection& connection, int from, int to);

} // namespace vellora
