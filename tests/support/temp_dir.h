#pragma once

#include <QString>
#include <QTemporaryDir>

namespace vellora::test {

// A temporary directory for one test; kept on disk when the test fails, for inspection.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace vellora::test
