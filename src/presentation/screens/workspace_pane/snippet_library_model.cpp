/*
 * Holds the logic behind the snippet library. A filter normalises every title and content once,
 * then matches each query by substring. It also builds the card preview and usage label text, and
 * parses the include-order field.
 */
#include "presentation/screens/workspace_pane/snippet_library_model.h"

#include "core/utils/text_normalizer.h"

#include <QRegularExpression>

namespace vellora {

namespace {

constexpr int snippetPreviewLength = 220;

} // namespace

SnippetFilter::SnippetFilter(const std::vector<Snippet>& snippets)
{
    m_snippets.reserve(snippets.size());
    for (const Snippet& snippet : snippets) {
        m_snippets.push_back({TextNormalizer::normalizeComparableText(snippet.title),
                              TextNormalizer::normalizeComparableText(snippet.content)});
    }
}

std::vector<int> SnippetFilter::matching(const QString& filterText) const
{
    const QString query = TextNormalizer::normalizeComparableText(filterText);
    std::vector<int> kept;
    kept.reserve(m_snippets.size());
    // The returned numbers are indices into the vector given at construction, in the same order.
    for (int i = 0; i < int(m_snippets.size()); ++i) {
        const Comparable& snippet = m_snippets[size_t(i)];
        // An empty normalised query keeps every snippet.
        if (query.isEmpty() || snippet.title.contains(query) || snippet.content.contains(query))
            kept.push_back(i);
    }
    return kept;
}

QString snippetCardPreview(const QString& content)
{
    return TextNormalizer::previewText(content, snippetPreviewLength);
}

QString snippetUsageLabel(qint64 usageCount)
{
    return QString::number(usageCount) + QStringLiteral(" uses");
}

IncludeOrderInput parseIncludeOrder(const QString& text)
{
    const QString trimmed = TextNormalizer::trim(text);
    // Blank input is treated as no order and gets the default result.
    if (trimmed.isEmpty())
        return {};
    // Only ASCII digits after an optional sign: toLongLong alone would take "0x10" or " 5".
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (!integer.match(trimmed).hasMatch())
        return {.acceptable = false, .value = std::nullopt};
    bool ok = false;
    // The pattern still lets through numbers too large for qint64, such as twenty digits;
    // toLongLong then fails, and they are refused.
    const qint64 value = trimmed.toLongLong(&ok);
    if (!ok)
        return {.acceptable = false, .value = std::nullopt};
    return {.acceptable = true, .value = value};
}

} // namespace vellora
