#pragma once

#include "domain/models/rows/snippet.h"

#include <QString>

#include <optional>
#include <vector>

namespace vellora {

// The snippets a filter text keeps. The comparable forms of every title and content are made
// once per list, so a keystroke in the filter only compares.
class SnippetFilter
{
public:
    SnippetFilter() = default;
    explicit SnippetFilter(const std::vector<Snippet>& snippets);

    // The indexes, in list order, of the snippets whose comparable title, else comparable
    // content, contains the comparable form of `filterText` (case counts); all of them when
    // that form is empty.
    std::vector<int> matching(const QString& filterText) const;

private:
    struct Comparable
    {
        QString title;
        QString content;
    };
    std::vector<Comparable> m_snippets;
};

// What a library card shows of a snippet's content: its comparable form, cut to 220 characters.
QString snippetCardPreview(const QString& content);
// The usage badge: "1 uses", "7 uses".
QString snippetUsageLabel(qint64 usageCount);

// The include order typed in the editor: empty when the text is blank once trimmed, the number
// when it is a decimal integer with an optional sign (64-bit), else refused.
struct IncludeOrderInput
{
    bool acceptable = true;
    std::optional<qint64> value = std::nullopt;
};
IncludeOrderInput parseIncludeOrder(const QString& text);

} // namespace vellora
