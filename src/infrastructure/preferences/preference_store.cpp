/*
 * Builds preference key parts from outside text through UTF-8 percent-encoding.
 */
#include "preference_store.h"

#include <QByteArray>

namespace vellora {

QString encodePreferenceKeyPart(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(QByteArrayLiteral("-_.")));
}

} // namespace vellora
