/*
 * Rebuilds the legacy key from the masked segments that build_config.h defines. currentHexKey
 * copies each segment's mask and bytes into a MaskedSegment, decodeMaskedBytes unmasks them in
 * segment order, and hexEncode turns the bytes into lower-case hex. isValidHexKey then decides
 * whether that text or an empty text is returned.
 */
#include "infrastructure/database/legacy_database_key.h"

#include "build_config.h"

#include <algorithm>
#include <vector>

namespace vellora {

QString LegacyDatabaseKey::currentHexKey()
{
    std::vector<MaskedSegment> segments;
    for (int i = 0; i < build::legacyDatabaseKeySegmentCount; ++i) {
        MaskedSegment segment;
        segment.mask = build::legacyDatabaseKeyMasks[i];
        std::copy(std::begin(build::legacyDatabaseKeyMaskedBytes[i]),
                  std::end(build::legacyDatabaseKeyMaskedBytes[i]), segment.maskedBytes.begin());
        segments.push_back(segment);
    }
    const QString key = hexEncode(decodeMaskedBytes(segments));
    // The build refuses a malformed key at configure time; this guards a hand-edited header.
    return isValidHexKey(key) ? key : QString();
}

QByteArray LegacyDatabaseKey::decodeMaskedBytes(std::span<const MaskedSegment> segments)
{
    QByteArray bytes;
    for (const MaskedSegment& segment : segments) {
        // Exclusive or with the same mask undoes the masking: masked 0x3C under mask 0x0F gives
        // 0x33.
        for (const std::uint8_t masked : segment.maskedBytes)
            bytes.append(static_cast<char>(masked ^ segment.mask));
    }
    return bytes;
}

QString LegacyDatabaseKey::hexEncode(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

bool LegacyDatabaseKey::isValidHexKey(const QString& hexKey)
{
    // Upper-case digits pass too, although hexEncode only emits lower case; 32 key bytes give the
    // required 64 digits.
    return hexKey.size() == 64 && std::all_of(hexKey.cbegin(), hexKey.cend(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') ||
                      (c >= u'A' && c <= u'F');
           });
}

} // namespace vellora
