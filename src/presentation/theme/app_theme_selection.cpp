/*
 * Defines the abstract selection's constructor and destructor, and includes the moc output that
 * implements its `changed()` signal.
 */
#include "presentation/theme/app_theme_selection.h"

namespace vellora {

AppThemeSelection::AppThemeSelection(QObject* parent)
    : QObject(parent)
{}

AppThemeSelection::~AppThemeSelection() = default;

} // namespace vellora

#include "moc_app_theme_selection.cpp"
