#pragma once

#include "core/utils/text_range.h"

#include <QList>
#include <QString>

namespace vellora {

// Plain substring search shared by the query matchers. Without case sensitivity both sides are
// compared in their full lower-case forms, and every range is mapped back onto the given text.
class LiteralTextSearch
{
public:
    LiteralTextSearch() = delete;

    // Every occurrence of the query, overlapping ones included, in ascending order.
    static QList<TextRange> findAll(const QString& text, const QString& query,
                                    Qt::CaseSensitivity caseSensitivity);
    // The start of the first occurrence in the given text, or -1.
    static qsizetype indexOf(const QString& text, const QString& query,
                             Qt::CaseSensitivity caseSensitivity);
};

} // namespace vellora
