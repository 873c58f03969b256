#include "infrastructure/repositories/sql_lists.h"

#include "core/utils/text_normalizer.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace vellora::sql_lists {

QString placeholders(qsizetype count)
{
    QStringList marks;
    marks.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        marks.append(u"?"_s);
    return marks.join(u", "_s);
}

QStringList normalizedIds(const QStringList& ids)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString& id : ids) {
        QString trimmed = TextNormalizer::trim(id);
        if (trimmed.isEmpty() || seen.contains(trimmed))
            continue;
        seen.insert(trimmed);
        result.append(std::move(trimmed));
    }
    return result;
}

} // namespace vellora::sql_lists
