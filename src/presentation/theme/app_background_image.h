#pragma once

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace vellora {

// The wallpaper pictures, in catalogue order (the index is part of the definition: it decides
// the category).
enum class AppBackgroundImageId
{
    softWaves,
    coralFlow,
    blueWaves,
    solarTide,
    violetNocturne,
    jadeHaze,
    emberFlux,
    blushGeometry,
    cobaltMist,
    orchidVeil,
    candyNebula,
    twilightPop,
    midnightIris,
    velvetStreaks,
    roseCloud,
    silverDrift,
    scarletFlow,
    neonRipple,
    canyonGlow,
    amberDepth,
    inkedEmber,
    coralFoam,
    copperCurrent,
    goldenVeil,
    toffeeMist,
    brushfireCanvas,
    mosaicEmber,
    harvestLines,
    mistyRiver,
    pastelShore,
    rockyCoast,
    autumnPeaks,
    desertGradient,
    twilightLake,
    meadowBloom,
    blueHourPeaks,
    oceanHorizon,
    goldenDunes,
    amethystDrift,
    sapphireVeil,
    apricotFold,
    emeraldAura,
    saffronDusk,
    lilacReverie,
    garnetSilk,
    lagoonGlow,
    pearlReverie,
    indigoAura,
    celadonFold,
    copperEclipse,
    alpineStillness,
    cedarMist,
    roseDunes,
    tidalGlass,
    heatherHush,
    amberCanopy,
    glacierBlue,
    mossCascade,
    sakuraDawn,
    auroraPines,
    fjordReverie,
    bambooLight,
    obsidianTide,
    crimsonMesa,
    lotusCalm,
    silverBirch,
    savannaGlow,
    verdantDelta,
    fernGrotto,
    palmCove,
    nebulaSilk,
    opalRings,
    orbitalDawn,
    lunarStillness,
    spiralReverie,
    solarEclipse,
    cometWhisper,
    crimsonOrbit,
    amberNebula,
    glacialMoon,
    velvetSingularity,
    sapphireGiant,
    roseNebula,
    stardustArc,
    auroraOrbit,
    twinSuns,
    celestialLagoon,
    silentExpanse,
    emberMoon,
    pearlCluster,
};

inline constexpr int appBackgroundImageCount = 90;

enum class AppBackgroundImageCategory
{
    abstracts,
    nature,
    space,
};

struct AppBackgroundImageDefinition
{
    AppBackgroundImageId id{};
    AppBackgroundImageCategory category{};
    QString title;
    QString description;
    QString assetPath;
};

struct AppBackgroundImageSectionDefinition
{
    AppBackgroundImageCategory category{};
    QString title;
    std::vector<AppBackgroundImageId> images;
};

// The stored form of an id: its words in lower case joined by hyphens ("blue-hour-peaks").
QString storageKey(AppBackgroundImageId id);
// The id's value name ("blueHourPeaks").
QString valueName(AppBackgroundImageId id);

namespace AppBackgroundImageCatalog {

const AppBackgroundImageDefinition& of(AppBackgroundImageId id);
// Every id in enumeration order.
const std::array<AppBackgroundImageId, appBackgroundImageCount>& allIds();
// The id whose storage key equals `text` exactly (no trimming, case-sensitive).
std::optional<AppBackgroundImageId> parse(const QString& text);
// "Abstract", "Nature", "Space" with their pictures in menu order.
const std::vector<AppBackgroundImageSectionDefinition>& sections();

} // namespace AppBackgroundImageCatalog

// The resource path under which the program embeds an asset path (":/" + path).
QString resourcePathOfAsset(const QString& assetPath);

} // namespace vellora
