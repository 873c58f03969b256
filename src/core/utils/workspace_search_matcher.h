#pragma once

#include "core/utils/text_match_options.h"
#include "core/utils/text_range.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vellora {

// One word token of a text and where it stands in it.
struct WorkspaceSearchTokenSpan
{
    QString text;
    qsizetype start = 0;
    qsizetype end = 0;

    bool operator==(const WorkspaceSearchTokenSpan& other) const = default;
};

// A text with its tokens, built once so it can be tested against many chunks.
struct WorkspaceSearchableField
{
    QString text;
    QList<WorkspaceSearchTokenSpan> tokens;

    static WorkspaceSearchableField fromText(const QString& text);

    bool operator==(const WorkspaceSearchableField& other) const = default;
};

// One whitespace-free piece of the comparable query and its token texts (none for a piece of
// punctuation only).
struct WorkspaceSearchChunk
{
    QString text;
    QStringList tokens;

    bool operator==(const WorkspaceSearchChunk& other) const = default;
};

// Plain text cut out of full-text output with mark tags, and the marked ranges in it.
struct WorkspaceSearchMarkedText
{
    QString text;
    QList<TextRange> ranges;

    bool operator==(const WorkspaceSearchMarkedText& other) const = default;
};

// Word-by-word matching for the workspace search: a query splits at whitespace into chunks,
// each chunk into word tokens, and a chunk matches where the text holds the same tokens in a
// row, whatever stands between them. The last token may match as a prefix unless whole-word.
// Every range lies inside the text it was found in.
class WorkspaceSearchMatcher
{
public:
    WorkspaceSearchMatcher() = delete;

    // Maximal runs of Unicode letters, numbers and "_", by code point.
    static QList<WorkspaceSearchTokenSpan> tokenize(const QString& text);
    static QList<WorkspaceSearchChunk> searchChunks(const QString& query);
    static bool usesTokenMatching(const QString& query);
    // A double quote together with a token: the full-text search answers such queries with
    // nothing, so nothing is highlighted for them either.
    static bool hasQuotedTokenQuery(const QString& query);
    static qsizetype indexOfText(const QString& text, const QString& query,
                                 Qt::CaseSensitivity caseSensitivity);

    // Chunk matching is token matching: of the options it reads letter case and whole words,
    // and the regular-expression mode plays no part.
    static std::optional<TextRange> findChunkMatch(const WorkspaceSearchableField& field,
                                                   const WorkspaceSearchChunk& chunk,
                                                   const WorkspaceSearchMatchOptions& options);
    // The earliest first match of any chunk; the earlier chunk wins a tie.
    static std::optional<TextRange> findBestFieldMatch(const WorkspaceSearchableField& field,
                                                       const QList<WorkspaceSearchChunk>& chunks,
                                                       const WorkspaceSearchMatchOptions& options);
    static bool matchesAllChunks(const QList<WorkspaceSearchableField>& fields,
                                 const QList<WorkspaceSearchChunk>& chunks,
                                 const WorkspaceSearchMatchOptions& options);

    // Every highlight range of the query, sorted by start then end, without repeats.
    static QList<TextRange> findAllMatches(const QString& text,
                                           const WorkspaceSearchMatchOptions& options,
                                           const QString& query);
    static WorkspaceSearchMarkedText parseMarkedText(const QString& text);
};

} // namespace vellora
