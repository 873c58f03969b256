/*
 * Tests the status color palette: its exact default JSON, the map it exposes, how colors are made
 * opaque, and copying or resetting one status. It also covers equality and hashing, and reading
 * stored JSON, where anything unusable falls back to the defaults.
 */
#include "core/status_color_palette.h"

#include <QSet>

#include <gtest/gtest.h>

#include <unordered_set>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// The exact text that defaults().toJson() must write; it also serves as a stored-JSON input below.
const QString defaultJson =
    u"{\"DRAFT\":4283127139,\"OPEN\":4280640491,\"EXECUTING\":4293571336,\"DONE\":4279663173,"
    u"\"REJECTED\":4292617766}"_s;

TEST(StatusColorPaletteTest, DefaultsWriteTheStoredJsonExactly)
{
    EXPECT_EQ(StatusColorPalette::defaults().toJson(), defaultJson);
    EXPECT_TRUE(StatusColorPalette::defaults().isDefault());
}

TEST(StatusColorPaletteTest, MapIsInCanonicalOrder)
{
    // Only DONE changes, and its alpha-less color gains a full alpha byte; the other four statuses
    // keep their defaults.
    const auto map = StatusColorPalette::defaults().copyWithStatus(u"DONE"_s, 0x123456).toMap();
    const StatusColorPalette::ColorMap expected{{u"DRAFT"_s, 0xFF4B5563u},
                                                {u"OPEN"_s, 0xFF2563EBu},
                                                {u"EXECUTING"_s, 0xFFEAB308u},
                                                {u"DONE"_s, 0xFF123456u},
                                                {u"REJECTED"_s, 0xFFDC2626u}};
    EXPECT_EQ(map, expected);
}

TEST(StatusColorPaletteTest, FromMapMakesOpaqueAndIgnoresOtherKeys)
{
    // OPEN's zero alpha is made opaque, which gives back its default, so the palette equals
    // defaults. The unknown FOO key is dropped, the map keeps five entries, and asking for FOO
    // gives the same value as OPEN's default.
    const auto palette =
        StatusColorPalette::fromMap({{u"OPEN"_s, 0x002563EB}, {u"FOO"_s, 0xFF000000}});
    EXPECT_EQ(palette, StatusColorPalette::defaults());
    EXPECT_EQ(palette.toMap().size(), 5u);
    EXPECT_EQ(palette.accentHexOf(u"FOO"_s), 0xFF2563EBu);

    // DRAFT's partial alpha is replaced with FF, and -1 reads as opaque white. DRAFT then differs
    // from its default while OPEN still uses its own.
    const auto custom = StatusColorPalette::fromMap({{u"DRAFT"_s, 0x7F010203}, {u"DONE"_s, -1}});
    EXPECT_EQ(custom.accentHexOf(u"DRAFT"_s), 0xFF010203u);
    EXPECT_EQ(custom.accentHexOf(u"DONE"_s), 0xFFFFFFFFu);
    EXPECT_FALSE(custom.usesDefaultColor(u"DRAFT"_s));
    EXPECT_TRUE(custom.usesDefaultColor(u"OPEN"_s));
    EXPECT_FALSE(custom.isDefault());
}

TEST(StatusColorPaletteTest, CopyAndReset)
{
    const auto defaults = StatusColorPalette::defaults();
    const auto changed = defaults.copyWithStatus(u"OPEN"_s, 0x12ABCDEF);
    EXPECT_EQ(changed.accentHexOf(u"OPEN"_s), 0xFFABCDEFu);
    EXPECT_EQ(defaults.accentHexOf(u"OPEN"_s), 0xFF2563EBu);
    // Setting a status to the color it already has, or setting an unknown status, gives an equal
    // palette. Reset restores only that status's default and ignores unknown names.
    EXPECT_EQ(changed.copyWithStatus(u"OPEN"_s, 0xFFABCDEF), changed);
    EXPECT_EQ(changed.copyWithStatus(u"FOO"_s, 0xFF000000), changed);
    EXPECT_EQ(changed.resetStatus(u"OPEN"_s), defaults);
    EXPECT_EQ(changed.resetStatus(u"FOO"_s), changed);
}

TEST(StatusColorPaletteTest, EqualityAndHash)
{
    // a and b are built by different routes but are equal, so they must hash alike.
    const auto a = StatusColorPalette::defaults().copyWithStatus(u"DONE"_s, 0x010101);
    const auto b = StatusColorPalette::fromMap({{u"DONE"_s, 0xFF010101}});
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a, 0), qHash(b, 0));
    // Three values holding two distinct palettes give size 2 in QSet, and the std set holds the
    // equal pair once.
    EXPECT_EQ((QSet<StatusColorPalette>{a, b, StatusColorPalette::defaults()}).size(), 2);
    EXPECT_EQ((std::unordered_set<StatusColorPalette>{a, b}).size(), 1u);
}

TEST(StatusColorPaletteTest, ReadingStoredJson)
{
    const auto defaults = StatusColorPalette::defaults();
    struct Case
    {
        QString json;
        StatusColorPalette expected;
    };
    // Unparseable text, non-object JSON and entries that are not numbers all give defaults, one
    // entry at a time. Numbers with fractions or out of range are read as shown: 4278190081.9 as
    // 0xFF000001, while -1.5 and a value past 64 bits both read as opaque white.
    const std::vector<Case> cases{
        {QString(), defaults},
        {u"not json"_s, defaults},
        {u"[1,2]"_s, defaults},
        {u"42"_s, defaults},
        {u"{\"DONE\":\"red\"}"_s, defaults},
        {u"{\"DONE\":null,\"OPEN\":true,\"DRAFT\":[1],\"FOO\":1}"_s, defaults},
        {defaultJson, defaults},
        {u"{\"DONE\":4278190081.9}"_s, defaults.copyWithStatus(u"DONE"_s, 0xFF000001)},
        {u"{\"DONE\":-1.5}"_s, defaults.copyWithStatus(u"DONE"_s, 0xFFFFFFFF)},
        {u"{\"REJECTED\":16,\"DRAFT\":18446744073709551615}"_s,
         defaults.copyWithStatus(u"REJECTED"_s, 0xFF000010).copyWithStatus(u"DRAFT"_s, 0xFFFFFFFF)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusColorPalette::fromJson(c.json), c.expected) << c.json.toStdString();
}

TEST(StatusColorPaletteTest, JsonRoundTrip)
{
    const auto palette = StatusColorPalette::defaults()
                             .copyWithStatus(u"EXECUTING"_s, 0x000000)
                             .copyWithStatus(u"REJECTED"_s, 0xFFFFFF);
    // copyWithStatus already made these colors opaque, so writing to JSON and reading back must
    // give an equal palette.
    EXPECT_EQ(StatusColorPalette::fromJson(palette.toJson()), palette);
}

} // namespace
} // namespace vellora
