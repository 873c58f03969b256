#pragma once

#include "presentation/theme/app_theme_data.h"

namespace vellora::AppTheme {

// One builder per theme; each returns the complete theme with its three extensions.
AppThemeData buildVibing();
AppThemeData buildPineaple();
AppThemeData buildLumen();
AppThemeData buildPrism();
AppThemeData buildPoenari();
AppThemeData buildNeon();
AppThemeData buildAurelian();
AppThemeData buildAmethyst();
AppThemeData buildAurora();

// Vibing's token and card values: what a theme without those extensions shows.
const AppThemeTokens& vibingTokens();
const ConversationNotesCardTheme& vibingNotesCard();

} // namespace vellora::AppTheme
