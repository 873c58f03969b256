#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdlib>

namespace vellora::fuzz {

// One fuzz input that holds several readers' inputs: the first line names the reader (and may
// carry a number after a space), the rest is what that reader gets. Corpus files stay readable
// and libFuzzer's dictionaries can name the readers.
struct FuzzInput
{
    QByteArray reader;
    // The number after the reader's name; 0 when there is none.
    int number = 0;
    QByteArray payload;

    static FuzzInput split(QByteArrayView input);
};

// The two halves of a payload at its first NUL byte (the second empty when there is none), for
// readers that take two inputs, such as a pattern and a text.
struct FuzzPair
{
    QByteArray first;
    QByteArray second;

    static FuzzPair split(const QByteArray& payload);
};

// A QString of the bytes as UTF-8, with malformed sequences replaced as Qt does for any text
// that comes from outside.
QString textOf(const QByteArray& bytes);

// Stops the run with a message: a fuzz target's way of reporting a broken promise.
[[noreturn]] void fail(const char* what, const QString& detail = {});

// Fails unless `condition` holds.
inline void require(bool condition, const char* what, const QString& detail = {})
{
    if (!condition)
        fail(what, detail);
}

} // namespace vellora::fuzz
