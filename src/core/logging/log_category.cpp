/*
 * Gives the word each log category writes into a line.
 */
#include "log_category.h"

namespace vellora {

QString logCategoryName(LogCategory category)
{
    switch (category) {
    case LogCategory::app:
        return QStringLiteral("app");
    case LogCategory::auth:
        return QStringLiteral("auth");
    case LogCategory::storage:
        return QStringLiteral("storage");
    case LogCategory::sync:
        return QStringLiteral("sync");
    case LogCategory::updates:
        return QStringLiteral("updates");
    case LogCategory::window:
        return QStringLiteral("window");
    case LogCategory::qt:
        return QStringLiteral("qt");
    }
    // A value outside the enumerators, possible only through a cast, is logged under "app".
    return QStringLiteral("app");
}

} // namespace vellora
