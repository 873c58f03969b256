#pragma once

#include <QByteArray>
#include <QString>

namespace vellora::test {

// The bytes of a file; empty when it cannot be read.
QByteArray readFileBytes(const QString& path);

} // namespace vellora::test
