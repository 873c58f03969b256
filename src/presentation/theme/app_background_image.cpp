/*
 * Builds the wallpaper catalogue from a fixed table of value names indexed by the enumeration's
 * integer value. Each index yields a title, a description, a category and an asset path. The
 * definitions, the id array, the key lookup and the menu sections are each built once, on first
 * use, in function-local statics and then returned by reference. Storage keys, titles and file
 * names all come from splitting the camel-case value name into words, so renaming a value changes
 * its stored key and file name. resourcePathOfAsset registers the embedded wallpaper resources on
 * its first call before it builds a path.
 */
#include "presentation/theme/app_background_image.h"

#include <QHash>

// The wallpapers live in a static library; referencing its initialiser keeps them linked in.
static void registerWallpaperResources()
{
    // Q_INIT_RESOURCE has to be used outside any namespace, which is why this wrapper sits at
    // global scope.
    Q_INIT_RESOURCE(wallpapers);
}

namespace vellora {
namespace {

// Read by the integer value of an id, so the order must match AppBackgroundImageId entry for
// entry; a shifted entry would give an id another picture's key, title and file.
constexpr const char* kValueNames[appBackgroundImageCount] = {
    "softWaves",         "coralFlow",       "blueWaves",      "solarTide",      "violetNocturne",
    "jadeHaze",          "emberFlux",       "blushGeometry",  "cobaltMist",     "orchidVeil",
    "candyNebula",       "twilightPop",     "midnightIris",   "velvetStreaks",  "roseCloud",
    "silverDrift",       "scarletFlow",     "neonRipple",     "canyonGlow",     "amberDepth",
    "inkedEmber",        "coralFoam",       "copperCurrent",  "goldenVeil",     "toffeeMist",
    "brushfireCanvas",   "mosaicEmber",     "harvestLines",   "mistyRiver",     "pastelShore",
    "rockyCoast",        "autumnPeaks",     "desertGradient", "twilightLake",   "meadowBloom",
    "blueHourPeaks",     "oceanHorizon",    "goldenDunes",    "amethystDrift",  "sapphireVeil",
    "apricotFold",       "emeraldAura",     "saffronDusk",    "lilacReverie",   "garnetSilk",
    "lagoonGlow",        "pearlReverie",    "indigoAura",     "celadonFold",    "copperEclipse",
    "alpineStillness",   "cedarMist",       "roseDunes",      "tidalGlass",     "heatherHush",
    "amberCanopy",       "glacierBlue",     "mossCascade",    "sakuraDawn",     "auroraPines",
    "fjordReverie",      "bambooLight",     "obsidianTide",   "crimsonMesa",    "lotusCalm",
    "silverBirch",       "savannaGlow",     "verdantDelta",   "fernGrotto",     "palmCove",
    "nebulaSilk",        "opalRings",       "orbitalDawn",    "lunarStillness", "spiralReverie",
    "solarEclipse",      "cometWhisper",    "crimsonOrbit",   "amberNebula",    "glacialMoon",
    "velvetSingularity", "sapphireGiant",   "roseNebula",     "stardustArc",    "auroraOrbit",
    "twinSuns",          "celestialLagoon", "silentExpanse",  "emberMoon",      "pearlCluster",
};

// One sentence per picture, in enumeration order: what the generated wallpaper shows.
QString descriptionAt(int index)
{
    // Built once, on the first call; `index` must lie in 0 to appBackgroundImageCount - 1, which
    // the loop in buildDefinitions keeps.
    static const QString descriptions[appBackgroundImageCount] = {
        QStringLiteral("Soft white ridges with sculpted light."),
        QStringLiteral("Warm coral curves with a cool skylight glow."),
        QStringLiteral("Calm horizon bands in soft aqua and midnight blue."),
        QStringLiteral("Golden sun-warmed swells rolling over a deep teal tide."),
        QStringLiteral("Deep violet ribbons drifting through a quiet indigo night."),
        QStringLiteral("Soft jade glows melting into a pale green haze."),
        QStringLiteral("Glowing ember streaks sweeping across a charcoal dusk."),
        QStringLiteral("Blush pink facets arranged in a gentle geometric lattice."),
        QStringLiteral("Cobalt blue light dissolving into a cool morning mist."),
        QStringLiteral("Translucent orchid veils folding over a lilac glow."),
        QStringLiteral("Candy pink and mint clouds swirling like a playful nebula."),
        QStringLiteral("Bold twilight circles in plum, tangerine and dusk blue."),
        QStringLiteral("Iris purple curves glowing against a midnight blue field."),
        QStringLiteral("Velvety wine and violet streaks brushed across the dark."),
        QStringLiteral("A soft rose cloud bank lit from within."),
        QStringLiteral("Silver-grey ribbons drifting over a cool pale backdrop."),
        QStringLiteral("Scarlet ribbons flowing through warm crimson shadows."),
        QStringLiteral("Neon cyan and magenta ripples spreading across a dark pool."),
        QStringLiteral("Layered canyon bands in rust, sand and sunset orange."),
        QStringLiteral("Amber light glowing up from warm brown depths."),
        QStringLiteral("Ink-dark sweeps edged with smouldering ember orange."),
        QStringLiteral("Coral swells crested with pale seafoam."),
        QStringLiteral("Copper currents winding over a dark teal ground."),
        QStringLiteral("Golden veils falling in soft folds of cream light."),
        QStringLiteral("Toffee and caramel tones blending in a gentle mist."),
        QStringLiteral("Brushed strokes of fiery orange and red on a warm canvas."),
        QStringLiteral("A mosaic of ember tiles fading from gold to deep red."),
        QStringLiteral("Fine harvest-gold lines tracing gentle rows over olive earth."),
        QStringLiteral("A mist-wrapped river valley framed by deep forest."),
        QStringLiteral("A pastel sky over a calm shore and gentle waves."),
        QStringLiteral("Dark rocky cliffs meeting a blue-grey sea at dusk."),
        QStringLiteral("Layered mountain ridges in autumn reds and golds."),
        QStringLiteral("Smooth desert dunes under a warm gradient sky."),
        QStringLiteral("A still lake mirroring violet twilight hills."),
        QStringLiteral("Rolling green meadows dotted with spring blooms."),
        QStringLiteral("Blue-hour mountain ridges fading into a deep sky."),
        QStringLiteral("An open ocean horizon beneath a soft morning sky."),
        QStringLiteral("Golden sand dunes glowing in low evening sun."),
        QStringLiteral("Amethyst ribbons drifting through soft violet light."),
        QStringLiteral("Sapphire veils layered over a deep blue glow."),
        QStringLiteral("Apricot and peach folds catching a warm light."),
        QStringLiteral("An emerald aura glowing through dark green shadow."),
        QStringLiteral("Saffron bands settling into a purple dusk."),
        QStringLiteral("Dreamy lilac clouds drifting over pale lavender."),
        QStringLiteral("Garnet silk folds shimmering in deep red light."),
        QStringLiteral("Turquoise lagoon light glowing in soft, rounded pools."),
        QStringLiteral("Pearly white and blush waves with a quiet sheen."),
        QStringLiteral("A glowing indigo aura fading into midnight blue."),
        QStringLiteral("Celadon green folds with a soft porcelain glow."),
        QStringLiteral("A copper ring of light eclipsing a dark bronze disc."),
        QStringLiteral("A jade alpine lake beneath soft dawn peaks."),
        QStringLiteral("Cedar forest ridges fading into drifting mist."),
        QStringLiteral("Rose-tinted dunes under a blush evening sky."),
        QStringLiteral("Glassy tidal waters shimmering under a pale sky."),
        QStringLiteral("Quiet heather-covered hills in muted purple."),
        QStringLiteral("An amber forest canopy glowing in autumn light."),
        QStringLiteral("Icy glacier peaks in clear pale blue."),
        QStringLiteral("Moss-green slopes cascading down into a misty valley."),
        QStringLiteral("Cherry blossoms drifting over hills at a pink dawn."),
        QStringLiteral("Pine silhouettes beneath green aurora ribbons."),
        QStringLiteral("Steep fjord walls framing calm, dark water."),
        QStringLiteral("Slender bamboo stalks in soft green light."),
        QStringLiteral("A dark obsidian sea with silver-edged swells."),
        QStringLiteral("Flat-topped crimson mesas under a burning sky."),
        QStringLiteral("A calm pond with pink lotus blooms at dusk."),
        QStringLiteral("Pale silver birch trunks in a quiet grey forest."),
        QStringLiteral("A golden savanna horizon under a glowing sun."),
        QStringLiteral("Winding river channels through a lush green delta."),
        QStringLiteral("Deep green fern fronds in a shaded grotto."),
        QStringLiteral("Palm silhouettes around a warm turquoise cove."),
        QStringLiteral("Violet and turquoise nebula clouds glowing in deep space."),
        QStringLiteral("A ringed planet with opal-coloured bands."),
        QStringLiteral("Sunrise breaking over the curve of a planet."),
        QStringLiteral("A pale moon hanging in a still, starry sky."),
        QStringLiteral("A spiral galaxy turning in blue and violet light."),
        QStringLiteral("A black disc ringed by the glowing corona of an eclipse."),
        QStringLiteral("A comet trailing a faint blue tail across the stars."),
        QStringLiteral("A crimson planet circled by a thin orbital ring."),
        QStringLiteral("Amber and orange nebula clouds lit by young stars."),
        QStringLiteral("An icy blue moon above a field of cold stars."),
        QStringLiteral("A dark singularity wrapped in a velvet ring of light."),
        QStringLiteral("A giant sapphire planet rising out of deep space."),
        QStringLiteral("Rose-pink nebula clouds glowing among bright stars."),
        QStringLiteral("A sweeping arc of stardust across the night sky."),
        QStringLiteral("Green aurora light circling a dark planet's pole."),
        QStringLiteral("Two suns shining over the dark edge of a planet."),
        QStringLiteral("A teal and pink nebula lagoon among dense stars."),
        QStringLiteral("A quiet expanse of scattered stars in deep blue-black."),
        QStringLiteral("A glowing ember-orange moon over faint stars."),
        QStringLiteral("Pearl stars nestled in luminous silver-blue and lilac nebula clouds."),
    };
    return descriptions[index];
}

// Splits a value name before each capital letter.
QStringList wordsOf(const QString& valueName)
{
    // For "blueHourPeaks" the capitals H and P close "blue" and then "hour", and the last word
    // "peaks" is added after the loop, giving blue, hour, peaks.
    QStringList words;
    QString current;
    for (const QChar c : valueName) {
        // Without the emptiness check, a leading capital would push an empty first word.
        if (c.isUpper() && !current.isEmpty()) {
            words.append(current);
            current.clear();
        }
        // Each character is lower-cased, so the capital that starts a word is stored in lower case
        // too.
        current.append(c.toLower());
    }
    // An empty name yields an empty list, and no word in the result is ever empty.
    if (!current.isEmpty())
        words.append(current);
    return words;
}

// Space covers indices 70 to 89, nature covers 28 to 37 and 50 to 69, and abstract covers 0 to 27
// and 38 to 49. For example, 45 (lagoonGlow) is abstract and 55 (amberCanopy) is nature.
AppBackgroundImageCategory categoryAt(int index)
{
    if (index >= 70)
        return AppBackgroundImageCategory::space;
    // The space test comes first, so `index >= 50` here reaches only 50 to 69.
    if ((index >= 28 && index <= 37) || index >= 50)
        return AppBackgroundImageCategory::nature;
    return AppBackgroundImageCategory::abstracts;
}

// Each definition is pushed in index order, which `of` relies on when it indexes the vector by id.
// For copperCurrent, the words copper and current give the stem copper_current, the title "Copper
// Current" and the path assets/images/theme_backgrounds/copper_current_wallpaper.jpg.
std::vector<AppBackgroundImageDefinition> buildDefinitions()
{
    std::vector<AppBackgroundImageDefinition> definitions;
    definitions.reserve(appBackgroundImageCount);
    for (int index = 0; index < appBackgroundImageCount; ++index) {
        const auto id = AppBackgroundImageId(index);
        QStringList words = wordsOf(valueName(id));
        // softWaves alone takes a stem that is not derived from its name.
        const QString fileStem = id == AppBackgroundImageId::softWaves
                                     ? QStringLiteral("vibing_light")
                                     : words.join(u'_');
        // Capitalising happens after the stem is joined, so file names stay lower case while
        // titles get capitals. word[0] always exists because wordsOf yields no empty words.
        for (QString& word : words)
            word[0] = word[0].toUpper();
        // Fields follow the struct's order: id, category, title, description, asset path.
        definitions.push_back({id, categoryAt(index), words.join(u' '), descriptionAt(index),
                               QStringLiteral("assets/images/theme_backgrounds/") + fileStem +
                                   QStringLiteral("_wallpaper.jpg")});
    }
    return definitions;
}

const std::vector<AppBackgroundImageDefinition>& definitions()
{
    // The language runs the initialisation of a local static only once, even if the first calls
    // arrive concurrently.
    static const std::vector<AppBackgroundImageDefinition> all = buildDefinitions();
    return all;
}

// Both ends are included, so idRange(70, 89) yields 20 ids; with first above last it yields none.
std::vector<AppBackgroundImageId> idRange(int first, int last)
{
    std::vector<AppBackgroundImageId> ids;
    for (int index = first; index <= last; ++index)
        ids.push_back(AppBackgroundImageId(index));
    return ids;
}

} // namespace

QString valueName(AppBackgroundImageId id)
{
    // int(id) indexes kValueNames directly; the names are ASCII, so the Latin-1 conversion keeps
    // them as they are.
    return QString::fromLatin1(kValueNames[int(id)]);
}

QString storageKey(AppBackgroundImageId id)
{
    // For example, blueHourPeaks becomes blue-hour-peaks. The key is derived, not stored, so it
    // follows any rename of the value name.
    return wordsOf(valueName(id)).join(u'-');
}

const AppBackgroundImageDefinition& AppBackgroundImageCatalog::of(AppBackgroundImageId id)
{
    // Valid because buildDefinitions pushes definitions in enumeration order, so position equals
    // the id's integer value.
    return definitions()[size_t(id)];
}

const std::array<AppBackgroundImageId, appBackgroundImageCount>& AppBackgroundImageCatalog::allIds()
{
    // Filled once with every id in enumeration order; later calls return the same array.
    static const auto ids = [] {
        std::array<AppBackgroundImageId, appBackgroundImageCount> result{};
        for (int index = 0; index < appBackgroundImageCount; ++index)
            result[size_t(index)] = AppBackgroundImageId(index);
        return result;
    }();
    return ids;
}

std::optional<AppBackgroundImageId> AppBackgroundImageCatalog::parse(const QString& text)
{
    // The key table is built on the first parse. QHash::insert replaces an existing entry, so if
    // two ids ever shared a key, the later id would win.
    static const QHash<QString, AppBackgroundImageId> byKey = [] {
        QHash<QString, AppBackgroundImageId> keys;
        for (const AppBackgroundImageId id : allIds())
            keys.insert(storageKey(id), id);
        return keys;
    }();
    // Any text that is not exactly a key, such as "Blue-Hour-Peaks" or a value name like
    // "blueHourPeaks", returns none.
    const auto found = byKey.constFind(text);
    if (found == byKey.cend())
        return std::nullopt;
    return *found;
}

const std::vector<AppBackgroundImageSectionDefinition>& AppBackgroundImageCatalog::sections()
{
    // Menu order differs from enumeration order. Abstract lists coralFlow, then 38 to 49, then
    // softWaves, then 2 to 27. Nature lists mistyRiver (28), then 50 to 69, then 29 to 37. Space
    // lists 70 to 89 in order. Together the sections hold each index from 0 to 89 once, in the
    // same categories that categoryAt assigns.
    static const std::vector<AppBackgroundImageSectionDefinition> all = [] {
        using Id = AppBackgroundImageId;
        std::vector<Id> abstracts{Id::coralFlow};
        for (const Id id : idRange(38, 49))
            abstracts.push_back(id);
        abstracts.push_back(Id::softWaves);
        for (const Id id : idRange(2, 27))
            abstracts.push_back(id);
        std::vector<Id> nature{Id::mistyRiver};
        for (const Id id : idRange(50, 69))
            nature.push_back(id);
        for (const Id id : idRange(29, 37))
            nature.push_back(id);
        return std::vector<AppBackgroundImageSectionDefinition>{
            {AppBackgroundImageCategory::abstracts, QStringLiteral("Abstract"), abstracts},
            {AppBackgroundImageCategory::nature, QStringLiteral("Nature"), nature},
            {AppBackgroundImageCategory::space, QStringLiteral("Space"), idRange(70, 89)},
        };
    }();
    return all;
}

QString resourcePathOfAsset(const QString& assetPath)
{
    // The comma expression runs the registration while this static is initialised, so it happens
    // on the first call only; the bool just carries that one-time effect.
    static const bool registered = (registerWallpaperResources(), true);
    Q_UNUSED(registered);
    // An asset path such as assets/images/theme_backgrounds/palm_cove_wallpaper.jpg becomes
    // :/assets/images/theme_backgrounds/palm_cove_wallpaper.jpg.
    return QStringLiteral(":/") + assetPath;
}

} // namespace vellora
