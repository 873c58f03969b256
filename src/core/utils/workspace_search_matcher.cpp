/*
 * Matches queries against fields of text for the workspace search. A query is put in its
 * comparable form and cut at run white space into chunks. Each chunk keeps its text and the tokens
 * (runs of letters, numbers and "_") that tokenize finds in it; a field keeps its text and its
 * token spans. scanChunkMatches does the matching. A chunk without tokens is searched literally. A
 * chunk with tokens must equal consecutive field tokens, except its last token, which may be a
 * prefix unless whole words are asked for. The public methods wrap it to find a first, best, any
 * or every match. parseMarkedText turns mark tags into ranges.
 */
#include "core/utils/workspace_search_matcher.h"

#include "core/utils/literal_text_search.h"
#include "core/utils/regex_text_search.h"
#include "core/utils/text_normalizer.h"

#include <QChar>
#include <QStringView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

bool isSearchTokenCodePoint(char32_t codePoint)
{
    // Takes whole code points, so a letter outside the BMP counts once its surrogate pair has been
    // joined.
    return codePoint == U'_' || QChar::isLetterOrNumber(codePoint);
}

QString comparableTokenText(const QString& token, const WorkspaceSearchMatchOptions& options)
{
    // Case-insensitive matching lower-cases with the full mapping, which can change a token's
    // length. scanChunkMatches caps its ranges for that.
    return options.isCaseSensitive ? token : TextNormalizer::toLowerFull(token);
}

// Calls found(range) for every place where the chunk matches the field, in ascending order,
// until found returns false.
template<typename Found>
void scanChunkMatches(const WorkspaceSearchableField& field, const WorkspaceSearchChunk& chunk,
                      const WorkspaceSearchMatchOptions& options, Found found)
{
    // An empty chunk reports no match at all.
    if (chunk.text.isEmpty())
        return;
    // A chunk with no token character, such as "--", is searched as plain text, and every place it
    // occurs is reported.
    if (chunk.tokens.isEmpty()) {
        for (const TextRange& range :
             LiteralTextSearch::findAll(field.text, chunk.text, options.caseSensitivity())) {
            if (!found(range))
                return;
        }
        return;
    }
    const qsizetype k = chunk.tokens.size();
    const qsizetype m = field.tokens.size();
    // A chunk of k tokens needs k consecutive field tokens, so a field with fewer tokens cannot
    // match.
    if (m < k)
        return;

    QStringList chunkTokens;
    chunkTokens.reserve(k);
    for (const QString& token : chunk.tokens)
        chunkTokens.append(comparableTokenText(token, options));
    // Field tokens are compared lazily and each one at most once per call.
    std::vector<std::optional<QString>> fieldTokens(static_cast<size_t>(m));
    // A slot is filled on first use. The returned reference stays valid because fieldTokens is
    // never resized.
    const auto fieldToken = [&](qsizetype index) -> const QString& {
        std::optional<QString>& slot = fieldTokens[static_cast<size_t>(index)];
        if (!slot)
            slot = comparableTokenText(field.tokens[index].text, options);
        return *slot;
    };

    // Every start i with i + k <= m is tried, so overlapping windows can each match.
    for (qsizetype i = 0; i <= m - k; ++i) {
        bool matched = true;
        for (qsizetype j = 0; j < k && matched; ++j) {
            const QString& have = fieldToken(i + j);
            const QString& want = chunkTokens[j];
            // For example, chunk tokens "foo" and "ba" match field tokens "foo" and "bar", since
            // only the last token may be a prefix. With whole words on, "ba" must equal "bar" and
            // the window fails.
            matched = (j < k - 1 || options.isWholeWord) ? have == want : have.startsWith(want);
        }
        if (!matched)
            continue;
        const WorkspaceSearchTokenSpan& last = field.tokens[i + k - 1];
        // A prefix match covers only the typed prefix; it never reaches past its token, even
        // where lower-casing changed a length.
        const qsizetype end = options.isWholeWord
                                  ? last.end
                                  : std::min(last.start + chunk.tokens.last().size(), last.end);
        // For chunk "foo-ba" in field "foo bar", tokens foo 0–3 and bar 4–7 match, and the range
        // is 0 to min(4 + 2, 7) = 6. The separators between tokens are never compared.
        if (!found(TextRange{field.tokens[i].start, end}))
            return;
    }
}

std::optional<TextRange> firstChunkMatch(const WorkspaceSearchableField& field,
                                         const WorkspaceSearchChunk& chunk,
                                         const WorkspaceSearchMatchOptions& options)
{
    std::optional<TextRange> first;
    // Stores the first match reported and returns false, which stops the scan there.
    scanChunkMatches(field, chunk, options, [&](TextRange range) {
        first = range;
        return false;
    });
    return first;
}

// Whether the code point that starts at index i belongs to a token; width receives its length
// in units. Half a surrogate pair never belongs to one.
bool isSearchTokenAt(const QString& text, qsizetype i, qsizetype& width)
{
    char32_t codePoint = text[i].unicode();
    width = 1;
    // A high surrogate followed by a low one is read as one code point of width 2. An unpaired
    // half keeps width 1 and, being a surrogate, fails the token test.
    if (QChar::isHighSurrogate(codePoint) && i + 1 < text.size() &&
        QChar::isLowSurrogate(text[i + 1].unicode())) {
        codePoint = QChar::surrogateToUcs4(text[i], text[i + 1]);
        width = 2;
    }
    return !QChar::isSurrogate(codePoint) && isSearchTokenCodePoint(codePoint);
}

bool containsSearchToken(const QString& text)
{
    qsizetype width = 1;
    for (qsizetype i = 0; i < text.size(); i += width) {
        if (isSearchTokenAt(text, i, width))
            return true;
    }
    return false;
}

// hasQuotedTokenQuery for a query already in its comparable form.
bool quotesSearchToken(const QString& comparable)
{
    // A quote counts only together with a token character, so a query of nothing but quotes is not
    // a quoted token query.
    return comparable.contains(u'"') && containsSearchToken(comparable);
}

// searchChunks for a query already in its comparable form.
QList<WorkspaceSearchChunk> chunksOfComparableQuery(const QString& comparable)
{
    QList<WorkspaceSearchChunk> chunks;
    qsizetype pieceStart = 0;
    // i runs up to the size inclusive, so the last piece is closed at the end. Each run white
    // space unit ends a piece, and the trim drops any U+0085 left at a piece's edges.
    for (qsizetype i = 0; i <= comparable.size(); ++i) {
        if (i < comparable.size() && !TextNormalizer::isRunWhitespace(comparable[i].unicode()))
            continue;
        const QString piece =
            TextNormalizer::trim(QStringView(comparable).sliced(pieceStart, i - pieceStart));
        pieceStart = i + 1;
        // A piece made of nothing but trim white space never becomes a chunk.
        if (piece.isEmpty())
            continue;
        WorkspaceSearchChunk chunk{piece, {}};
        for (const WorkspaceSearchTokenSpan& token : WorkspaceSearchMatcher::tokenize(piece))
            chunk.tokens.append(token.text);
        chunks.append(std::move(chunk));
    }
    return chunks;
}

} // namespace

WorkspaceSearchableField WorkspaceSearchableField::fromText(const QString& text)
{
    return {text, WorkspaceSearchMatcher::tokenize(text)};
}

QList<WorkspaceSearchTokenSpan> WorkspaceSearchMatcher::tokenize(const QString& text)
{
    QList<WorkspaceSearchTokenSpan> tokens;
    qsizetype tokenStart = -1;
    qsizetype i = 0;
    // i runs one past the end, so a token reaching the end is still closed. width is 2 across a
    // surrogate pair, so i never lands on a low half.
    while (i <= text.size()) {
        qsizetype width = 1;
        const bool inToken = i < text.size() && isSearchTokenAt(text, i, width);
        if (inToken && tokenStart < 0)
            tokenStart = i;
        if (!inToken && tokenStart >= 0) {
            // Spans are start-inclusive and end-exclusive, in UTF-16 units; for example, "ab, c"
            // gives ab 0–2 and c 4–5.
            tokens.append({text.sliced(tokenStart, i - tokenStart), tokenStart, i});
            tokenStart = -1;
        }
        i += width;
    }
    return tokens;
}

QList<WorkspaceSearchChunk> WorkspaceSearchMatcher::searchChunks(const QString& query)
{
    return chunksOfComparableQuery(TextNormalizer::normalizeComparableText(query));
}

bool WorkspaceSearchMatcher::usesTokenMatching(const QString& query)
{
    return containsSearchToken(TextNormalizer::normalizeComparableText(query));
}

bool WorkspaceSearchMatcher::hasQuotedTokenQuery(const QString& query)
{
    return quotesSearchToken(TextNormalizer::normalizeComparableText(query));
}

qsizetype WorkspaceSearchMatcher::indexOfText(const QString& text, const QString& query,
                                              Qt::CaseSensitivity caseSensitivity)
{
    // As with any substring search, the empty query is found at the very start.
    if (query.isEmpty())
        return 0;
    return LiteralTextSearch::indexOf(text, query, caseSensitivity);
}

std::optional<TextRange>
WorkspaceSearchMatcher::findChunkMatch(const WorkspaceSearchableField& field,
                                       const WorkspaceSearchChunk& chunk,
                                       const WorkspaceSearchMatchOptions& options)
{
    return firstChunkMatch(field, chunk, options);
}

std::optional<TextRange>
WorkspaceSearchMatcher::findBestFieldMatch(const WorkspaceSearchableField& field,
                                           const QList<WorkspaceSearchChunk>& chunks,
                                           const WorkspaceSearchMatchOptions& options)
{
    std::optional<TextRange> best;
    for (const WorkspaceSearchChunk& chunk : chunks) {
        const std::optional<TextRange> first = firstChunkMatch(field, chunk, options);
        // The earliest start wins. On equal starts the chunk listed first is kept, because only a
        // strictly smaller start replaces it.
        if (first && (!best || first->start < best->start))
            best = first;
    }
    return best;
}

bool WorkspaceSearchMatcher::matchesAllChunks(const QList<WorkspaceSearchableField>& fields,
                                              const QList<WorkspaceSearchChunk>& chunks,
                                              const WorkspaceSearchMatchOptions& options)
{
    // Every chunk must match in at least one field, but different chunks may match in different
    // fields. With no chunks, all_of gives true.
    return std::all_of(chunks.cbegin(), chunks.cend(), [&](const WorkspaceSearchChunk& chunk) {
        return std::any_of(fields.cbegin(), fields.cend(),
                           [&](const WorkspaceSearchableField& field) {
                               return firstChunkMatch(field, chunk, options).has_value();
                           });
    });
}

QList<TextRange> WorkspaceSearchMatcher::findAllMatches(const QString& text,
                                                        const WorkspaceSearchMatchOptions& options,
                                                        const QString& query)
{
    // q keeps its inner white space. The comparable form is derived from it only to choose the
    // mode and build the chunks, while the literal and regular-expression searches use q itself.
    const QString q = TextNormalizer::normalizeSearchText(query);
    if (q.isEmpty() || text.isEmpty())
        return {};
    const QString comparable = TextNormalizer::normalizeComparableText(q);
    // A query that quotes a token gives no highlights at all.
    if (quotesSearchToken(comparable))
        return {};
    if (options.isRegexMode) {
        // Highlights show what was found, complete or not; an invalid pattern shows nothing.
        std::optional<RegexSearchResult> found =
            RegexTextSearch::findAll(text, q, options.caseSensitivity());
        return found ? std::move(found->ranges) : QList<TextRange>{};
    }
    // A query with no token character is searched literally as a whole, inner white space
    // included.
    if (!containsSearchToken(comparable))
        return LiteralTextSearch::findAll(text, q, options.caseSensitivity());

    const WorkspaceSearchableField field = WorkspaceSearchableField::fromText(text);
    QList<TextRange> ranges;
    for (const WorkspaceSearchChunk& chunk : chunksOfComparableQuery(comparable)) {
        scanChunkMatches(field, chunk, options, [&](TextRange range) {
            ranges.append(range);
            return true;
        });
    }
    // Ranges from different chunks can repeat or come out of order. They are sorted by start, then
    // by end, and exact duplicates are removed.
    std::sort(ranges.begin(), ranges.end(), [](TextRange a, TextRange b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
    return ranges;
}

WorkspaceSearchMarkedText WorkspaceSearchMatcher::parseMarkedText(const QString& text)
{
    static const QString openTag = u"<mark>"_s;
    static const QString closeTag = u"</mark>"_s;
    // Text with neither tag is returned as it is, without running the loop.
    if (!text.contains(openTag) && !text.contains(closeTag))
        return {text, {}};

    WorkspaceSearchMarkedText marked;
    marked.text.reserve(text.size());
    std::optional<qsizetype> openStart;
    const QStringView view(text);
    qsizetype i = 0;
    while (i < text.size()) {
        const QStringView rest = view.sliced(i);
        if (rest.startsWith(openTag)) {
            // A second <mark> while one is already open is ignored, so the range keeps its first
            // start.
            if (!openStart)
                openStart = marked.text.size();
            i += openTag.size();
        } else if (rest.startsWith(closeTag)) {
            // A close tag with nothing open, or an empty mark such as "<mark></mark>", adds no
            // range. Offsets count in the text with the tags removed.
            if (openStart && *openStart < marked.text.size())
                marked.ranges.append({*openStart, marked.text.size()});
            openStart.reset();
            i += closeTag.size();
        } else {
            marked.text.append(text[i]);
            ++i;
        }
    }
    // A mark still open at the end runs to the end of the text.
    if (openStart && *openStart < marked.text.size())
        marked.ranges.append({*openStart, marked.text.size()});
    return marked;
}

} // namespace vellora
