/*
 * Reads a whole file, giving an empty array when it cannot be opened.
 */
#include "support/test_files.h"

#include <QFile>

namespace vellora::test {

QByteArray readFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace vellora::test
