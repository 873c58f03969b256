/*
 * Builds the padded text through QString::arg with base 10 and '0' as the fill character.
 */
#include "core/utils/zero_padded.h"

namespace vellora {

QString zeroPadded(qint64 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

} // namespace vellora
