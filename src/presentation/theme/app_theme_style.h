#pragma once

#include <QString>

class QApplication;
class QPalette;

namespace vellora {

struct AppThemeData;

// The theme as the toolkit's widgets take it: a palette for everything the style draws from
// palette roles, and a style sheet with the component styles (buttons, chips, segments, fields,
// cards, menus, dialogs, sheets, tooltips, snack bars, dividers, list rows, type scale). Both
// come from the theme's colours by role and state (`AppChromeColors`), never from its name.
QPalette appPalette(const AppThemeData& theme);
QString appStyleSheet(const AppThemeData& theme);

// Puts palette, base font and style sheet on the application, so pop-ups and tooltips follow as
// well as the window. Does nothing that would re-polish every widget when the theme's look is
// what the application already shows.
void applyAppTheme(QApplication& application, const AppThemeData& theme);

} // namespace vellora
