#include "core/utils/stored_text_encoding.h"

#include <cstring>

namespace vellora {

namespace {

unsigned char byteAt(std::string_view bytes, std::size_t i)
{
    return static_cast<unsigned char>(bytes[i]);
}

// The index of the lone surrogate in `text` at or after `from`, or the size when there is none.
qsizetype nextLoneSurrogate(QStringView text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar unit = text[i];
        if (!unit.isSurrogate())
            continue;
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        return i;
    }
    return text.size();
}

// Where the next three-byte form of a lone surrogate starts at or after `from`, or the size when
// there is none. Every such form starts with the byte ED, rare in text (Hangul syllables from
// U+D000 only), so memchr skips the rest at memory speed: this runs over every text read from the
// library.
std::size_t nextEncodedSurrogate(std::string_view bytes, std::size_t from)
{
    while (from < bytes.size()) {
        const void* found = std::memchr(bytes.data() + from, 0xED, bytes.size() - from);
        if (!found)
            break;
        const auto at = std::size_t(static_cast<const char*>(found) - bytes.data());
        if (isEncodedSurrogateAt(bytes, at))
            return at;
        from = at + 1;
    }
    return bytes.size();
}

} // namespace

QByteArray encodeStoredText(QStringView text)
{
    qsizetype lone = nextLoneSurrogate(text, 0);
    if (lone == text.size())
        return text.toUtf8();
    QByteArray bytes;
    bytes.reserve(text.size() * 3);
    qsizetype runStart = 0;
    while (lone < text.size()) {
        const char16_t unit = text[lone].unicode();
        bytes += text.sliced(runStart, lone - runStart).toUtf8();
        bytes += static_cast<char>(0xE0 | (unit >> 12));
        bytes += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (unit & 0x3F));
        runStart = lone + 1;
        lone = nextLoneSurrogate(text, runStart);
    }
    bytes += text.sliced(runStart).toUtf8();
    return bytes;
}

QString decodeStoredText(QByteArrayView bytes)
{
    const std::string_view view(bytes.data(), std::size_t(bytes.size()));
    std::size_t lone = nextEncodedSurrogate(view, 0);
    if (lone == view.size())
        return QString::fromUtf8(bytes);
    QString text;
    std::size_t runStart = 0;
    while (lone < view.size()) {
        text += QString::fromUtf8(bytes.sliced(qsizetype(runStart), qsizetype(lone - runStart)));
        text += QChar(encodedSurrogateAt(view, lone));
        runStart = lone + 3;
        lone = nextEncodedSurrogate(view, runStart);
    }
    text += QString::fromUtf8(bytes.sliced(qsizetype(runStart)));
    return text;
}

bool isEncodedSurrogateAt(std::string_view bytes, std::size_t i)
{
    return i + 2 < bytes.size() && byteAt(bytes, i) == 0xED &&
           (byteAt(bytes, i + 1) & 0xE0) == 0xA0 && (byteAt(bytes, i + 2) & 0xC0) == 0x80;
}

char16_t encodedSurrogateAt(std::string_view bytes, std::size_t i)
{
    return static_cast<char16_t>(((byteAt(bytes, i) & 0x0F) << 12) |
                                 ((byteAt(bytes, i + 1) & 0x3F) << 6) |
                                 (byteAt(bytes, i + 2) & 0x3F));
}

} // namespace vellora
