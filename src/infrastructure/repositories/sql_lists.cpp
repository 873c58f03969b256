/*
 * Cleans id lists before they are bound into IN lists, so each placeholder gets a distinct,
 * non-blank id.
 */
#include "infrastructure/repositories/sql_lists.h"

#include "core/utils/text_normalizer.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace vellora::sql_lists {

QStringList normalizedIds(const QStringList& ids)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString& id : ids) {
        QString trimmed = TextNormalizer::trim(id);
        // Duplicates are tested after trimming: [" a", "", "a", "b"] gives ["a", "b"].
        if (trimmed.isEmpty() || seen.contains(trimmed))
            continue;
        seen.insert(trimmed);
        result.append(std::move(trimmed));
    }
    return result;
}

} // namespace vellora::sql_lists
