#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace vellora {

// A conversion that started with a key that opens the file and then failed. The file is left as
// it was; the next open tries again.
class LegacyDatabaseConversionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Turns a library file that older versions of the program wrote encrypted (SQLCipher, keyed with
// `PRAGMA hexkey`) into a plaintext SQLite database. SQLCipher runs as the separate `sqlcipher`
// program: linked into this process its symbols would clash with SQLite's. Keys travel on the
// program's standard input, never on its command line, and never appear in an error.
class LegacyDatabaseConverter
{
public:
    // Keys as 64 hexadecimal digits; throws std::invalid_argument for any other text.
    explicit LegacyDatabaseConverter(QStringList hexKeys, QString program = defaultProgram());

    // The absolute path of the `sqlcipher` program that the build was configured with (the
    // setting VELLORA_SQLCIPHER_PROGRAM), or an empty text when it has none.
    static QString defaultProgram();

    // What SQLite said when asked to read the file as a plaintext database.
    struct PlaintextProbe
    {
        bool readable = false;
        int resultCode = 0; // SQLite's extended result code when not readable
        QString message;    // SQLite's message when not readable

        // Not readable because the file is no plaintext SQLite database (an encrypted one among
        // them), as opposed to a file SQLite could not read for another cause (permissions,
        // I/O, damage).
        bool isNotADatabase() const;
    };
    static PlaintextProbe probePlaintext(const QString& path);

    // Whether SQLite reads the file as a database; opens no file that is missing.
    static bool canOpenPlaintext(const QString& path);

    // Tries the keys in order. False when none opens the file (or the program is missing): the
    // file is not touched. Otherwise the file is replaced by a plaintext copy, written beside it
    // and moved over it only once SQLite reads it, and the result is true. Throws
    // LegacyDatabaseConversionError when the conversion fails after a key opened the file.
    bool decryptToPlaintext(const QString& path) const;

private:
    struct ProgramRun
    {
        bool succeeded = false;
        QByteArray output;
        QString error;
    };

    // The file's user_version when the key opens it.
    std::optional<int> openWithHexKey(const QString& path, const QString& hexKey) const;
    void decryptWithHexKey(const QString& path, const QString& hexKey, int userVersion) const;
    ProgramRun run(const QString& path, const QByteArray& script) const;

    QStringList m_hexKeys;
    QString m_program;
    std::chrono::milliseconds m_timeout{std::chrono::minutes(10)};
};

} // namespace vellora
