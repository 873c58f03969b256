#include "domain/models/dialog_list_item.h"

#include "core/utils/text_normalizer.h"

using namespace Qt::StringLiterals;

namespace vellora {

QStringList DialogListItem::splitTagNames(const QString& joinedTagNames)
{
    QStringList names = joinedTagNames.split(u"||"_s);
    names.removeIf([](const QString& piece) { return TextNormalizer::trim(piece).isEmpty(); });
    return names;
}

} // namespace vellora
