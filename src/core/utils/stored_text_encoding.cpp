#include "core/utils/stored_text_encoding.h"

#include <algorithm>
#include <cstdint>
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

// The number of leading units `a` and `b` share.
qsizetype commonPrefix(QStringView a, QStringView b)
{
    const qsizetype limit = std::min(a.size(), b.size());
    // Whole blocks by memcmp first: memory speed over megabytes of equal text.
    constexpr qsizetype block = 2'048;
    qsizetype i = 0;
    while (i + block <= limit && std::memcmp(a.data() + i, b.data() + i, block * 2) == 0)
        i += block;
    while (i < limit && a[i] == b[i])
        ++i;
    return i;
}

// The number of trailing units `a` and `b` share, at most `limit`.
qsizetype commonSuffix(QStringView a, QStringView b, qsizetype limit)
{
    constexpr qsizetype block = 2'048;
    qsizetype n = 0;
    while (n + block <= limit && std::memcmp(a.data() + a.size() - n - block,
                                             b.data() + b.size() - n - block, block * 2) == 0)
        n += block;
    while (n < limit && a[a.size() - n - 1] == b[b.size() - n - 1])
        ++n;
    return n;
}

// The text units a sequence of the stored form starting with `lead` encodes: four bytes encode
// a pair, every shorter form (a lone surrogate's three too) one unit.
qsizetype unitsOfSequence(unsigned char lead)
{
    return lead >= 0xF0 ? 2 : 1;
}

// The length in bytes of the first `units` units of the text `bytes` encode. `units` must not
// end inside a pair.
qsizetype bytesOfLeadingUnits(QByteArrayView bytes, qsizetype units)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    qsizetype at = 0;
    while (units > 0) {
        // Eight ASCII bytes at a time: most of a prompt.
        std::uint64_t word = 0;
        if (units >= 8 && at + 8 <= bytes.size()) {
            std::memcpy(&word, data + at, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                at += 8;
                units -= 8;
                continue;
            }
        }
        const unsigned char lead = data[at];
        at += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        units -= unitsOfSequence(lead);
    }
    return at;
}

// The length in bytes of the last `units` units of the text `bytes` encode. `units` must not
// start inside a pair.
qsizetype bytesOfTrailingUnits(QByteArrayView bytes, qsizetype units)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    qsizetype at = bytes.size();
    while (units > 0) {
        std::uint64_t word = 0;
        if (units >= 8 && at >= 8) {
            std::memcpy(&word, data + at - 8, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                at -= 8;
                units -= 8;
                continue;
            }
        }
        --at;
        while ((data[at] & 0xC0) == 0x80) // continuation bytes, back to the sequence's lead
            --at;
        units -= unitsOfSequence(data[at]);
    }
    return bytes.size() - at;
}

} // namespace

QByteArray StoredTextReencoder::encode(const QString& text)
{
    const QStringView last(m_text);
    const QStringView next(text);
    qsizetype prefix = m_bytes.isNull() ? 0 : commonPrefix(last, next);
    qsizetype suffix = m_bytes.isNull()
                           ? 0
                           : commonSuffix(last, next, std::min(last.size(), next.size()) - prefix);
    // A surrogate's form depends on its neighbour (a pair's four bytes, a lone one's three), so
    // neither copied part may end or start at one.
    while (prefix > 0 && next[prefix - 1].isSurrogate())
        --prefix;
    while (suffix > 0 && next[next.size() - suffix].isSurrogate())
        --suffix;
    const QStringView changed = next.sliced(prefix, next.size() - prefix - suffix);
    m_convertedUnits += changed.size();
    if (prefix == 0 && suffix == 0) {
        m_bytes = encodeStoredText(next);
        m_text = text;
        return m_bytes;
    }
    const QByteArray middle = encodeStoredText(changed);
    const qsizetype head = bytesOfLeadingUnits(m_bytes, prefix);
    const qsizetype tail = bytesOfTrailingUnits(m_bytes, suffix);
    const qsizetype size = head + middle.size() + tail;
    // Into a new buffer, not the last one rewritten in place: the freed buffer is where the
    // allocator puts the next block of that size (SQLite's record of the row), in pages already
    // in memory. Kept in place, the record took fresh pages at every save and cost as much as
    // the conversion saved.
    QByteArray bytes;
    bytes.reserve(size);
    bytes.append(QByteArrayView(m_bytes).first(head));
    bytes.append(middle);
    bytes.append(QByteArrayView(m_bytes).last(tail));
    m_bytes = std::move(bytes);
    m_text = text;
    return m_bytes;
}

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
