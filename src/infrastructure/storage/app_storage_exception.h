#pragma once

#include <QString>

#include <stdexcept>

namespace vellora {

// A storage or backup failure that the user must see; screens and logs show its message alone.
class AppStorageException : public std::runtime_error
{
public:
    explicit AppStorageException(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {}

    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A failure of a backup import after the live database was closed: the library was put back or
// replaced, and the storage scope must be built anew either way.
class AppDataImportException : public AppStorageException
{
public:
    explicit AppDataImportException(const QString& message)
        : AppStorageException(message)
    {}

    bool currentDatabaseWasClosed() const { return true; }
};

// A stored path that climbs out of the library root.
class StoragePathOutsideRootError : public std::invalid_argument
{
public:
    StoragePathOutsideRootError();

    // The argument that was refused: "storagePath".
    static QString argumentName();
    static QString messageText();
};

} // namespace vellora
