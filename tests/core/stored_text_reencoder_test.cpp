#include "core/utils/stored_text_encoding.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

constexpr char16_t highHalf = 0xD83D;
constexpr char16_t lowHalf = 0xDE00;

// A text of every form's lengths in turn (one to four bytes, a lone surrogate's three), long
// enough that the unchanged parts span many of the encoder's blocks.
QString mixedText()
{
    QString text;
    for (int i = 0; i < 2'000; ++i) {
        text += u"plain words é ✓ "_s;
        text += QChar(highHalf);
        text += QChar(lowHalf);
        if (i % 7 == 0)
            text += QChar(0xDC01); // lone
    }
    return text;
}

TEST(StoredTextReencoderTest, EachVersionIsEncodedAsAWholeEncodingWouldAndOnlyItsChangeConverted)
{
    const QString base = mixedText();
    const qsizetype pair = base.indexOf(QChar(highHalf), base.size() / 2);
    ASSERT_EQ(base[pair + 1], QChar(lowHalf));
    const QString split = QString(base).insert(pair + 1, u'k');
    struct Case
    {
        const char* name;
        QString before;
        QString after;
        qsizetype mostConverted; // units
    };
    const Case cases[] = {
        // The text ends with a pair, which is converted again with the key.
        {"a key at the end", base, base + u"x"_s, 3},
        {"a key in the middle", base, QString(base).insert(pair - 3, u'y'), 1},
        {"a word deleted", base, QString(base).remove(pair - 9, 5), 0},
        {"the end cut off", base, base.left(base.size() - 100), 2},
        {"no change", base, base, 2},
        // Around a pair the copied parts stop short of it: a surrogate's form depends on its
        // neighbour.
        {"a pair's low half replaced", base, QString(base).replace(pair + 1, 1, u"z"_s), 3},
        {"a key between a pair's halves", base, split, 4},
        {"the key between them deleted again", split, base, 4},
        {"a lone surrogate typed", base, QString(base).insert(pair - 3, QChar(lowHalf)), 1},
        {"a non-ASCII key at the start", base, u"é"_s + base, 1},
        {"another text", base, u"another text"_s, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredTextReencoder reencoder;
        ASSERT_TRUE(reencoder.encode(c.before) == encodeStoredText(c.before));
        const qsizetype before = reencoder.convertedUnits();
        EXPECT_EQ(before, c.before.size());
        EXPECT_TRUE(reencoder.encode(c.after) == encodeStoredText(c.after));
        EXPECT_LE(reencoder.convertedUnits() - before, c.mostConverted);
    }
}

TEST(StoredTextReencoderTest, BytesStillHeldElsewhereAreLeftAsTheyWere)
{
    const QString base = mixedText();
    StoredTextReencoder reencoder;
    // As a statement that still binds them holds them.
    const QByteArray held = reencoder.encode(base);
    const QString changed = QString(base).insert(10, u"changed"_s);
    const QByteArray next = reencoder.encode(changed);
    EXPECT_TRUE(held == encodeStoredText(base));
    EXPECT_TRUE(next == encodeStoredText(changed));
}

} // namespace
} // namespace vellora
