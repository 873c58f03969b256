/*
 * Turns the snippets picked for a new prompt into an InitialSnippetComposition. compose normalizes
 * each text, drops those without meaningful text and keeps the order; the composition then joins
 * them for copying, or puts two line breaks before them for the seed.
 */
#include "core/utils/new_prompt_seed_builder.h"

#include "core/utils/text_normalizer.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace vellora {

InitialSnippetComposition::InitialSnippetComposition(QStringList snippetTexts)
    : m_snippetTexts(std::move(snippetTexts))
{}

const InitialSnippetComposition& InitialSnippetComposition::empty()
{
    // One shared instance, built on first use, which compose hands back whenever no snippet
    // survives.
    static const InitialSnippetComposition composition;
    return composition;
}

QString InitialSnippetComposition::copyText() const
{
    return m_snippetTexts.join(u'\n');
}

QString InitialSnippetComposition::newTaskSeedText() const
{
    if (m_snippetTexts.isEmpty())
        return {};
    return u"\n\n"_s + copyText();
}

InitialSnippetComposition NewPromptSeedBuilder::compose(const QStringList& snippetTexts)
{
    QStringList kept;
    for (const QString& text : snippetTexts) {
        QString normalized = TextNormalizer::normalizeSearchText(text);
        if (TextNormalizer::hasMeaningfulText(normalized))
            kept.append(std::move(normalized));
    }
    if (kept.isEmpty())
        return InitialSnippetComposition::empty();
    return InitialSnippetComposition(std::move(kept));
}

} // namespace vellora
