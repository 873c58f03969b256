#pragma once

#include <QtGlobal>

namespace vellora::wallpapers {

// What a picture is made of. Abstract pictures pick one motif; landscapes and space scenes
// combine the features in `features`.
enum class Motif
{
    waves,
    flow,
    haze,
    streaks,
    facets,
    mosaic,
    ripple,
    folds,
    lines,
    circles,
    ring,
    landscape,
    space,
};

namespace Feature {
enum : quint32
{
    // Landscapes.
    peaks = 1u << 0,
    hills = 1u << 1,
    dunes = 1u << 2,
    mesa = 1u << 3,
    cliffs = 1u << 4,
    water = 1u << 5,
    river = 1u << 6,
    pines = 1u << 7,
    birch = 1u << 8,
    bamboo = 1u << 9,
    palms = 1u << 10,
    canopy = 1u << 11,
    ferns = 1u << 12,
    sun = 1u << 13,
    moon = 1u << 14,
    aurora = 1u << 15,
    blossoms = 1u << 16,
    mist = 1u << 17,
    acacia = 1u << 18,
    // Space.
    nebula = 1u << 19,
    planet = 1u << 20,
    rings = 1u << 21,
    eclipse = 1u << 22,
    comet = 1u << 23,
    spiral = 1u << 24,
    singularity = 1u << 25,
    twinSuns = 1u << 26,
    arc = 1u << 27,
    horizon = 1u << 28,
    orbit = 1u << 29,
    cluster = 1u << 30,
    giant = 1u << 31,
};
} // namespace Feature

// One picture: its file stem, motif, features and four colours taken from its title (base,
// second base, main accent, highlight).
struct Recipe
{
    const char* fileStem;
    Motif motif;
    quint32 features;
    quint32 colors[4];
};

extern const Recipe kRecipes[90];

} // namespace vellora::wallpapers
