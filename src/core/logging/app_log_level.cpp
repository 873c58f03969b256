/*
 * Maps each log level to its stored name, its printed label and a diagnostic form built on the
 * stored name.
 */
#include "core/logging/app_log_level.h"

using namespace Qt::StringLiterals;

namespace vellora {

QString toStorageName(AppLogLevel level)
{
    switch (level) {
    case AppLogLevel::info:
        return u"info"_s;
    case AppLogLevel::warning:
        return u"warning"_s;
    case AppLogLevel::error:
        return u"error"_s;
    }
    // A value outside the three enumerators, possible only through a cast, falls through the
    // switch and prints as its number.
    return QString::number(static_cast<int>(level));
}

QString label(AppLogLevel level)
{
    switch (level) {
    case AppLogLevel::info:
        return u"INFO"_s;
    case AppLogLevel::warning:
        return u"WARN"_s;
    case AppLogLevel::error:
        return u"ERROR"_s;
    }
    return QString::number(static_cast<int>(level));
}

QString toTextForm(AppLogLevel level)
{
    return u"AppLogLevel."_s + toStorageName(level);
}

} // namespace vellora
