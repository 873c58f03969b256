#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <span>

namespace vellora {

// The key with which older versions of the program encrypted the library file. Its value is a
// setting of the build, never part of the sources; the build writes it only as masked segments,
// so no plain copy of it sits in the binary. A build without it cannot convert such files.
class LegacyDatabaseKey
{
public:
    // One piece of the key: its bytes, each combined with `mask` by exclusive or.
    struct MaskedSegment
    {
        std::uint8_t mask = 0;
        std::array<std::uint8_t, 8> maskedBytes{};
    };

    // The key as 64 lower-case hexadecimal digits, or an empty text when the build sets none.
    static QString currentHexKey();

    // The key's bytes: every segment in order, each byte unmasked with its segment's mask.
    static QByteArray decodeMaskedBytes(std::span<const MaskedSegment> segments);
    // Each byte as two lower-case hexadecimal digits, zero-padded.
    static QString hexEncode(const QByteArray& bytes);

    // Exactly 64 hexadecimal digits: the only text that may go into a key pragma.
    static bool isValidHexKey(const QString& hexKey);
};

} // namespace vellora
