#pragma once

#include <QDir>
#include <QString>

namespace vellora::e2e {

// Puts the demo library into `homePath` as `demo::writeDemoLibraryIntoHome` does and returns the
// library file's path. Writing it draws its pictures and documents, which under the sanitizers
// costs seconds; every test of a run starts from the same library, so the first test of the day
// writes it below `cacheRoot` and the others copy those files. A rebuilt test program (whose
// demo code may have changed) writes it anew.
QString copyDemoLibraryIntoHome(const QString& homePath, const QDir& cacheRoot);

} // namespace vellora::e2e
