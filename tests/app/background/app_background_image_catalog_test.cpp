/*
 * Checks the static background-picture catalogue through its lookup functions: for chosen ids the
 * storage key, title, asset path, category and description, then for every id a unique key, path
 * and sentence that round-trip through parse. It also checks the category counts and the three
 * menu sections, whose order differs from the order of the earlier lists. No test changes state;
 * all read the same fixed tables.
 */
#include "presentation/theme/app_background_image.h"

#include <QSet>

#include <gtest/gtest.h>

namespace vellora {
namespace {

using Id = AppBackgroundImageId;
using Category = AppBackgroundImageCategory;

TEST(AppBackgroundImageCatalog, DerivesKeysTitlesAndPathsFromTheValueName)
{
    const struct
    {
        Id id;
        const char* key;
        const char* title;
        const char* file;
    } cases[] = {
        {Id::softWaves, "soft-waves", "Soft Waves", "vibing_light_wallpaper.jpg"},
        {Id::coralFlow, "coral-flow", "Coral Flow", "coral_flow_wallpaper.jpg"},
        {Id::blueHourPeaks, "blue-hour-peaks", "Blue Hour Peaks", "blue_hour_peaks_wallpaper.jpg"},
        {Id::velvetSingularity, "velvet-singularity", "Velvet Singularity",
         "velvet_singularity_wallpaper.jpg"},
        {Id::pearlCluster, "pearl-cluster", "Pearl Cluster", "pearl_cluster_wallpaper.jpg"},
    };
    for (const auto& c : cases) {
        const AppBackgroundImageDefinition& definition = AppBackgroundImageCatalog::of(c.id);
        EXPECT_EQ(definition.id, c.id);
        EXPECT_EQ(storageKey(c.id), QLatin1StringView(c.key));
        EXPECT_EQ(definition.title, QLatin1StringView(c.title));
        EXPECT_EQ(definition.assetPath,
                  QStringLiteral("assets/images/theme_backgrounds/") + QLatin1StringView(c.file));
    }
}

TEST(AppBackgroundImageCatalog, KeepsTheGivenDescriptions)
{
    const struct
    {
        Id id;
        Category category;
        const char* description;
    } cases[] = {
        {Id::softWaves, Category::abstracts, "Soft white ridges with sculpted light."},
        {Id::coralFlow, Category::abstracts, "Warm coral curves with a cool skylight glow."},
        {Id::blueWaves, Category::abstracts, "Calm horizon bands in soft aqua and midnight blue."},
        {Id::mistyRiver, Category::nature, "A mist-wrapped river valley framed by deep forest."},
        {Id::alpineStillness, Category::nature, "A jade alpine lake beneath soft dawn peaks."},
        {Id::nebulaSilk, Category::space,
         "Violet and turquoise nebula clouds glowing in deep space."},
        {Id::pearlCluster, Category::space,
         "Pearl stars nestled in luminous silver-blue and lilac nebula clouds."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppBackgroundImageCatalog::of(c.id).category, c.category);
        EXPECT_EQ(AppBackgroundImageCatalog::of(c.id).description,
                  QLatin1StringView(c.description));
    }
}

TEST(AppBackgroundImageCatalog, EveryPictureHasItsOwnKeyPathAndSentence)
{
    QSet<QString> keys, paths, descriptions;
    int counts[3] = {};
    for (const Id id : AppBackgroundImageCatalog::allIds()) {
        const AppBackgroundImageDefinition& definition = AppBackgroundImageCatalog::of(id);
        keys.insert(storageKey(id));
        paths.insert(definition.assetPath);
        descriptions.insert(definition.description);
        // Each description is one sentence: it ends with a full stop and has no line break.
        EXPECT_TRUE(definition.description.endsWith(u'.')) << valueName(id).toStdString();
        EXPECT_FALSE(definition.description.contains(u'\n'));
        // Every storage key parses back to its own id.
        EXPECT_EQ(AppBackgroundImageCatalog::parse(storageKey(id)), id);
        // The counts array has three slots, so the category values reached here must be 0, 1 or 2.
        ++counts[int(definition.category)];
    }
    // Sets drop duplicates, so a size equal to appBackgroundImageCount means no two pictures share
    // a key, path or description.
    EXPECT_EQ(keys.size(), appBackgroundImageCount);
    EXPECT_EQ(paths.size(), appBackgroundImageCount);
    EXPECT_EQ(descriptions.size(), appBackgroundImageCount);
    // "none" is never a picture key; the controller stores it for choosing no picture.
    EXPECT_FALSE(keys.contains(QStringLiteral("none")));
    EXPECT_EQ(counts[int(Category::abstracts)], 40);
    EXPECT_EQ(counts[int(Category::nature)], 30);
    EXPECT_EQ(counts[int(Category::space)], 20);
    // Category boundaries: 27/28, 37/38, 49/50, 69/70.
    EXPECT_EQ(AppBackgroundImageCatalog::of(Id::harvestLines).category, Category::abstracts);
    EXPECT_EQ(AppBackgroundImageCatalog::of(Id::goldenDunes).category, Category::nature);
    EXPECT_EQ(AppBackgroundImageCatalog::of(Id::amethystDrift).category, Category::abstracts);
    EXPECT_EQ(AppBackgroundImageCatalog::of(Id::copperEclipse).category, Category::abstracts);
    EXPECT_EQ(AppBackgroundImageCatalog::of(Id::palmCove).category, Category::nature);
}

TEST(AppBackgroundImageCatalog, ParsesOnlyExactKeys)
{
    // Parsing is exact and case-sensitive: surrounding spaces, other capitalisation, the value
    // name, an empty string and "none" all give no id.
    for (const char* text : {" coral-flow", "Coral-Flow", "coral-flow ", "coralFlow", "", "none"})
        EXPECT_EQ(AppBackgroundImageCatalog::parse(QString::fromLatin1(text)), std::nullopt)
            << text;
}

TEST(AppBackgroundImageCatalog, SectionsListEveryPictureOnceInMenuOrder)
{
    const auto& sections = AppBackgroundImageCatalog::sections();
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].title, QStringLiteral("Abstract"));
    EXPECT_EQ(sections[1].title, QStringLiteral("Nature"));
    EXPECT_EQ(sections[2].title, QStringLiteral("Space"));

    const auto& abstracts = sections[0].images;
    ASSERT_EQ(abstracts.size(), 40u);
    // Menu order is its own: coralFlow leads the abstract section while softWaves comes
    // fourteenth.
    EXPECT_EQ(abstracts[0], Id::coralFlow);
    EXPECT_EQ(abstracts[1], Id::amethystDrift);
    EXPECT_EQ(abstracts[12], Id::copperEclipse);
    EXPECT_EQ(abstracts[13], Id::softWaves);
    EXPECT_EQ(abstracts[14], Id::blueWaves);
    EXPECT_EQ(abstracts[39], Id::harvestLines);

    const auto& nature = sections[1].images;
    ASSERT_EQ(nature.size(), 30u);
    EXPECT_EQ(nature[0], Id::mistyRiver);
    EXPECT_EQ(nature[1], Id::alpineStillness);
    EXPECT_EQ(nature[20], Id::palmCove);
    EXPECT_EQ(nature[21], Id::pastelShore);
    EXPECT_EQ(nature[29], Id::goldenDunes);

    ASSERT_EQ(sections[2].images.size(), 20u);
    EXPECT_EQ(sections[2].images.front(), Id::nebulaSilk);
    EXPECT_EQ(sections[2].images.back(), Id::pearlCluster);

    // Every listed id must belong to its section's category, and the distinct ids across sections
    // must reach the full count, so an id missing from every section fails.
    QSet<int> seen;
    for (const auto& section : sections) {
        for (const Id id : section.images) {
            EXPECT_EQ(AppBackgroundImageCatalog::of(id).category, section.category);
            seen.insert(int(id));
        }
    }
    EXPECT_EQ(seen.size(), appBackgroundImageCount);
}

} // namespace
} // namespace vellora
