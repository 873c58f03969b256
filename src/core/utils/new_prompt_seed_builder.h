#pragma once

#include <QString>
#include <QStringList>

namespace vellora {

// The snippet texts that a brand-new prompt starts with.
class InitialSnippetComposition
{
public:
    InitialSnippetComposition() = default;
    explicit InitialSnippetComposition(QStringList snippetTexts);

    // The composition without snippets; compose returns this one whenever nothing is left.
    static const InitialSnippetComposition& empty();

    const QStringList& snippetTexts() const { return m_snippetTexts; }
    // The texts joined with "\n".
    QString copyText() const;
    // Empty without snippets, else "\n\n" and copyText, so the user types above the snippets.
    QString newTaskSeedText() const;

    bool operator==(const InitialSnippetComposition& other) const = default;

private:
    QStringList m_snippetTexts;
};

class NewPromptSeedBuilder
{
public:
    NewPromptSeedBuilder() = delete;

    // Trims each text's ends (inner line breaks stay), drops the blank ones and keeps the order.
    static InitialSnippetComposition compose(const QStringList& snippetTexts);
};

} // namespace vellora
