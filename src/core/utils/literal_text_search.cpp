/*
 * Finds a query as a plain substring. scanLiteralText either searches the text directly
 * (case-sensitive) or searches the full lower-case forms of both text and query and maps each hit
 * back through LowerCasedText. scanLiteralOccurrences steps one unit past each hit, so overlapping
 * hits are reported, and its callback can stop the walk. findAll keeps every range; indexOf stops
 * at the first.
 */
#include "core/utils/literal_text_search.h"

#include "core/utils/lower_cased_text.h"
#include "core/utils/text_normalizer.h"

#include <QStringView>

namespace vellora {
namespace {

// Calls found(p) for every occurrence of needle in haystack, overlapping ones included, until
// found returns false.
template<typename Found>
void scanLiteralOccurrences(QStringView haystack, QStringView needle, Found found)
{
    if (needle.isEmpty() || haystack.size() < needle.size())
        return;
    qsizetype from = 0;
    while (from <= haystack.size() - needle.size()) {
        const qsizetype p = haystack.indexOf(needle, from, Qt::CaseSensitive);
        if (p < 0 || !found(p))
            return;
        // This moves one past the hit, not past its end, so "aa" in "aaa" is found at 0 and at 1.
        from = p + 1;
    }
}

template<typename Found>
void scanLiteralText(const QString& text, const QString& query, Qt::CaseSensitivity caseSensitivity,
                     Found found)
{
    if (text.isEmpty() || query.isEmpty())
        return;
    if (caseSensitivity == Qt::CaseSensitive) {
        scanLiteralOccurrences(text, query, [&](qsizetype p) {
            return found(TextRange{p, p + query.size()});
        });
        return;
    }
    const LowerCasedText lowered(text);
    const QString loweredQuery = TextNormalizer::toLowerFull(query);
    scanLiteralOccurrences(lowered.text(), loweredQuery, [&](qsizetype p) {
        // The hit spans the query's lower-case length, not its original length, and originalRange
        // widens it to whole original characters.
        return found(lowered.originalRange(p, p + loweredQuery.size()));
    });
}

} // namespace

QList<TextRange> LiteralTextSearch::findAll(const QString& text, const QString& query,
                                            Qt::CaseSensitivity caseSensitivity)
{
    QList<TextRange> ranges;
    scanLiteralText(text, query, caseSensitivity, [&](TextRange range) {
        ranges.append(range);
        return true;
    });
    return ranges;
}

qsizetype LiteralTextSearch::indexOf(const QString& text, const QString& query,
                                     Qt::CaseSensitivity caseSensitivity)
{
    qsizetype first = -1;
    scanLiteralText(text, query, caseSensitivity, [&](TextRange range) {
        first = range.start;
        // Returning false stops the scan at the first hit.
        return false;
    });
    return first;
}

} // namespace vellora
