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

// Whether the three-byte form of a lone surrogate (ED A0..BF 80..BF) starts at `i`.
bool isEncodedSurrogateAt(std::string_view bytes, std::size_t i);
// The surrogate whose three-byte form starts at `i` (isEncodedSurrogateAt holds there).
char16_t encodedSurrogateAt(std::string_view bytes, std::size_t i);

} // namespace vellora
