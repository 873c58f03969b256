#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <string_view>

namespace vellora {

// UTF-8, except that a lone surrogate is written as its own three-byte sequence (ED A0..BF xx)
// instead of being replaced: text a user typed or pasted, broken or not, reads back as it was.
// The library file and the outbox both keep text this way, so what is sent is what is stored.
QByteArray encodeStoredText(QStringView text);

// Reads back what encodeStoredText wrote; plain UTF-8 takes Qt's decoder unchanged.
QString decodeStoredText(QByteArrayView bytes);

// Encodes one text after another in the form of encodeStoredText, where each is mostly the one
// before: a large prompt saved as it is typed. Only what lies between the start and the end the
// text shares with the last one is converted; the rest is copied from the last one's bytes.
// Converting the whole of a 5 MB prompt took about a third of each save of it. Keeps the last
// text (shared, not copied) and its bytes.
class StoredTextReencoder
{
public:
    // The same bytes as encodeStoredText(text).
    QByteArray encode(const QString& text);
    // Text units converted so far (the parts copied from the last text's bytes are not).
    qsizetype convertedUnits() const { return m_convertedUnits; }

private:
    QString m_text;
    QByteArray m_bytes;
    qsizetype m_convertedUnits = 0;
};

// Whether the three-byte form of a lone surrogate (ED A0..BF 80..BF) starts at `i`.
bool isEncodedSurrogateAt(std::string_view bytes, std::size_t i);
// The surrogate whose three-byte form starts at `i` (isEncodedSurrogateAt holds there).
char16_t encodedSurrogateAt(std::string_view bytes, std::size_t i);

} // namespace vellora
