#include "infrastructure/repositories/search_repository.h"

#include "core/utils/regex_text_search.h"
#include "core/utils/text_normalizer.h"
#include "core/utils/workspace_search_matcher.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/tables/conversations_table.h"
#include "infrastructure/database/tables/full_text_tables.h"
#include "infrastructure/database/tables/projects_table.h"
#include "infrastructure/repositories/sql_lists.h"
#include "infrastructure/repositories/visibility_rule.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <mutex>
#include <numeric>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

struct DialogIndexRow
{
    QString dialogId;
    QString conversationId;
    QString body;
    QString tags;
    QString conversationTitle;
    QString projectName;
};

// --- Searches -----------------------------------------------------------------------------

const QString untitledTaskSql = u"COALESCE(NULLIF(c.title, ''), 'Untitled task')"_s;
const QString taskStatusSql = u"COALESCE(c.status, 'OPEN')"_s;
const QString dialogTagNamesSql =
    u"COALESCE((SELECT GROUP_CONCAT(t.name, ' ') FROM dialog_tags dt"
    u" JOIN tags t ON t.id = dt.tag_id WHERE dt.dialog_id = d.id), '')"_s;
// A prompt of task `c` that is not pending delete.
const QString liveDialogOfTaskSql =
    u"(SELECT 1 FROM dialogs d WHERE d.conversation_id = c.id AND NOT EXISTS"
    u" (SELECT 1 FROM entity_sync_meta dm WHERE dm.entity_type = 'dialog'"
    u" AND dm.entity_id = d.id AND dm.pending_delete = 1))"_s;

// Rows between two cancellation checks of an in-memory pass.
constexpr int searchCancelCheckInterval = 256;

// WHERE clauses appended to a statement, with their values in the order they appear.
struct SearchSqlFilter
{
    QString sql;
    QStringList values;

    void addProject(const std::optional<QString>& projectId)
    {
        if (!projectId)
            return;
        sql += u" AND c.project_id = ?"_s;
        values.append(*projectId);
    }

    void addConversationIds(const std::optional<QStringList>& ids)
    {
        if (!ids)
            return;
        if (ids->isEmpty()) {
            sql += u" AND 0"_s;
            return;
        }
        sql += u" AND c.id IN ("_s + sql_lists::placeholders(ids->size()) + u")"_s;
        values.append(*ids);
    }

    // Index rows only: the plus keeps the list from the index's own rowid lookup, which would
    // run the whole MATCH once per row; tested after the MATCH, it spares the other rows their
    // joins, rank and excerpt.
    void addIndexRows(const QList<qint64>& rows)
    {
        QStringList numbers;
        numbers.reserve(rows.size());
        for (const qint64 row : rows)
            numbers.append(QString::number(row));
        sql += u" AND +f.rowid IN (SELECT value FROM json_each(?))"_s;
        values.append(u'[' + numbers.join(u',') + u']');
    }
};

// Binds the leading values, then the filter's, from position 1 on; returns the next position.
int bindSearchValues(sql::Statement& statement, const QStringList& leading,
                     const SearchSqlFilter& filter)
{
    int position = 0;
    for (const QString& value : leading)
        statement.bind(++position, value);
    for (const QString& value : filter.values)
        statement.bind(++position, value);
    return position + 1;
}

std::optional<QStringList> normalizedConversationIds(const std::optional<QStringList>& ids)
{
    if (!ids)
        return std::nullopt;
    return sql_lists::normalizedIds(*ids);
}

// A field of a candidate as the exact check sees it, with the label its preview carries.
struct SearchField
{
    WorkspaceSearchableField field;
    QString label; // empty: no label

    SearchField(const QString& text, QString fieldLabel = {})
        : field(WorkspaceSearchableField::fromText(text))
        , label(std::move(fieldLabel))
    {}
};

// The excerpt around a match: the raw text cut around it, then collapsed, with an ellipsis on
// each side where text was left out.
QString searchExcerpt(const QString& text, qsizetype start, qsizetype end, qsizetype leading = 40,
                      qsizetype trailing = 68)
{
    const qsizetype cutStart = std::max<qsizetype>(0, start - leading);
    const qsizetype cutEnd = std::min<qsizetype>(text.size(), end + trailing);
    const QString piece = TextNormalizer::normalizeComparableText(
        text.mid(cutStart, std::max<qsizetype>(0, cutEnd - cutStart)));
    if (piece.isEmpty())
        return TextNormalizer::previewText(text);
    QString excerpt;
    if (cutStart > 0)
        excerpt += u"\u2026 "_s;
    excerpt += piece;
    if (cutEnd < text.size())
        excerpt += u" \u2026"_s;
    return excerpt;
}

QString labeledExcerpt(const QString& label, const QString& text, TextRange match)
{
    return label + u": "_s + searchExcerpt(text, match.start, match.end, 20, 36);
}

QString fieldExcerpt(const SearchField& field, TextRange match)
{
    if (field.label.isEmpty())
        return searchExcerpt(field.field.text, match.start, match.end);
    return labeledExcerpt(field.label, field.field.text, match);
}

// Where a candidate that passed a check shows its match: which field and where in it.
struct FieldHit
{
    int fieldIndex = 0;
    qsizetype start = 0;
    QString preview;
};

// The first field that holds a match of a chunk, with its excerpt.
std::optional<FieldHit> firstFieldHit(const QList<SearchField>& fields,
                                      const QList<WorkspaceSearchChunk>& chunks,
                                      const TextMatchOptions& options)
{
    for (int i = 0; i < fields.size(); ++i) {
        const std::optional<TextRange> match =
            WorkspaceSearchMatcher::findBestFieldMatch(fields[i].field, chunks, options);
        if (match)
            return FieldHit{i, match->start, fieldExcerpt(fields[i], *match)};
    }
    return std::nullopt;
}

// The exact check: every chunk must match one of the fields; the preview comes from the first
// field that holds a match.
std::optional<FieldHit> exactFieldHit(const QList<SearchField>& fields,
                                      const QList<WorkspaceSearchChunk>& chunks,
                                      const TextMatchOptions& options)
{
    QList<WorkspaceSearchableField> plain;
    plain.reserve(fields.size());
    for (const SearchField& field : fields)
        plain.append(field.field);
    if (!WorkspaceSearchMatcher::matchesAllChunks(plain, chunks, options))
        return std::nullopt;
    return firstFieldHit(fields, chunks, options);
}

// The first field in which the pattern matches (an empty match counts).
std::optional<FieldHit> regexFieldHit(const QList<std::pair<QString, QString>>& labelledTexts,
                                      const CompiledRegex& pattern)
{
    for (int i = 0; i < labelledTexts.size(); ++i) {
        const auto& [label, text] = labelledTexts[i];
        const std::optional<TextRange> match = pattern.findFirst(text);
        if (!match)
            continue;
        const QString preview = label.isEmpty() ? searchExcerpt(text, match->start, match->end)
                                                : labeledExcerpt(label, text, *match);
        return FieldHit{i, match->start, preview};
    }
    return std::nullopt;
}

// A hit found in memory, with what it sorts by.
struct SortableSearchHit
{
    DialogSearchResult result;
    int fieldIndex = 0;
    qsizetype start = 0;
    qint64 updatedAt = 0;
};

// Field index, then match start, then the newest update first.
QList<DialogSearchResult> sortedSearchHits(std::vector<SortableSearchHit> hits)
{
    std::stable_sort(hits.begin(), hits.end(),
                     [](const SortableSearchHit& a, const SortableSearchHit& b) {
                         if (a.fieldIndex != b.fieldIndex)
                             return a.fieldIndex < b.fieldIndex;
                         if (a.start != b.start)
                             return a.start < b.start;
                         return a.updatedAt > b.updatedAt;
                     });
    QList<DialogSearchResult> results;
    results.reserve(qsizetype(hits.size()));
    for (SortableSearchHit& hit : hits)
        results.append(std::move(hit.result));
    return results;
}

} // namespace

// Named, not anonymous: the task cache, declared in the header, holds these.
namespace search_tasks {

// A task as the task-level passes read it.
struct SearchTaskRow
{
    QString id;
    QString rawTitle;
    QString displayTitle;
    QString status;
    QString projectName;
    QString notes;
    qint64 updatedAt = 0;

    friend bool operator==(const SearchTaskRow&, const SearchTaskRow&) = default;
};

// A task that is not archived, with what the filters need. Whether it is visible and has a
// visible prompt depends on other tables and is asked for when it is found.
struct SearchTask
{
    SearchTaskRow row;
    QString projectId;
    qint64 rowId = 0; // the order of a whole read

    friend bool operator==(const SearchTask&, const SearchTask&) = default;
};

// The text of a task that the exact check of a task-level pass can match: title, notes and
// project name. Every token and literal piece it can match is a substring of it.
QString searchableText(const SearchTaskRow& task)
{
    return task.rawTitle + QChar(u'\n') + task.notes + QChar(u'\n') + task.projectName;
}

// The tasks that are not archived, with the first letters of their tokens.
struct SearchTaskList
{
    // The first letters of every token of the tasks' fields, lower-cased, with its task, sorted
    // and without repeats: the tasks that hold a token starting with a given prefix are among
    // one run of it. A word that few tasks hold finds them without a look at the others.
    struct Tokens
    {
        // Up to four UTF-16 units of a token, the first in the highest bits, shorter ones padded
        // with zeros: keys sort as their texts, and the tokens sharing a prefix are one run.
        static constexpr qsizetype keyUnits = 4;
        struct Entry
        {
            quint64 key = 0;
            quint32 task = 0;
            friend auto operator<=>(const Entry&, const Entry&) = default;
        };
        std::vector<Entry> entries;

        static quint64 keyOf(QStringView text)
        {
            quint64 key = 0;
            for (qsizetype i = 0; i < keyUnits; ++i)
                key = (key << 16) | (i < text.size() ? text[i].unicode() : 0u);
            return key;
        }
        static void add(std::vector<Entry>& to, size_t task, const SearchTaskRow& row)
        {
            for (const QString* field : {&row.rawTitle, &row.notes, &row.projectName}) {
                for (const WorkspaceSearchTokenSpan& token :
                     WorkspaceSearchMatcher::tokenize(*field))
                    to.push_back({keyOf(TextNormalizer::toLowerFull(token.text)), quint32(task)});
            }
        }
        // Whether the two rows give the same entries.
        static bool sameTexts(const SearchTaskRow& a, const SearchTaskRow& b)
        {
            return a.rawTitle == b.rawTitle && a.notes == b.notes && a.projectName == b.projectName;
        }
        static void sortUnique(std::vector<Entry>& some)
        {
            std::sort(some.begin(), some.end());
            some.erase(std::unique(some.begin(), some.end()), some.end());
        }
        // Follows the tasks to their new places: the entries of task i move to newIndexOf[i], or
        // go when it is negative (the task is gone or changed); the tasks marked changed get
        // the entries of their rows now. The new places keep the old order, so the entries
        // stay sorted.
        void renumber(const std::vector<qint64>& newIndexOf, const std::vector<bool>& changed,
                      const std::vector<SearchTask>& tasks)
        {
            std::erase_if(entries, [&](Entry& entry) {
                const qint64 now = newIndexOf[entry.task];
                entry.task = quint32(std::max<qint64>(now, 0));
                return now < 0;
            });
            std::vector<Entry> added;
            for (size_t task = 0; task < tasks.size(); ++task) {
                if (changed[task])
                    add(added, task, tasks[task].row);
            }
            sortUnique(added);
            const auto middle = entries.insert(entries.end(), added.begin(), added.end());
            std::inplace_merge(entries.begin(), middle, entries.end());
        }
        // The entries that a token starting with `prefix` (lower-cased) has.
        std::pair<size_t, size_t> run(const QString& prefix) const
        {
            const qsizetype used = std::min(prefix.size(), keyUnits);
            const quint64 low = keyOf(QStringView(prefix).first(used));
            const int freeBits = int(16 * (keyUnits - used));
            const quint64 high =
                freeBits == 64 ? ~quint64(0) : low | ((quint64(1) << freeBits) - 1);
            const auto first = std::lower_bound(entries.begin(), entries.end(), Entry{low, 0});
            const auto last = std::upper_bound(first, entries.end(),
                                               Entry{high, std::numeric_limits<quint32>::max()});
            return {size_t(first - entries.begin()), size_t(last - entries.begin())};
        }
    };

    std::vector<SearchTask> tasks;
    Tokens tokens;
};

// The tasks as they are now, without their tokens, in the order of their rows. `keyColumn`,
// when given, narrows the read to the tasks whose column holds one of `keys`.
std::vector<SearchTask> readSearchTaskRows(sql::Connection& connection,
                                           const QString& keyColumn = {},
                                           const QSet<QString>& keys = {})
{
    QString sql = u"SELECT c.id, COALESCE(c.title, ''), "_s + untitledTaskSql + u", "_s +
                  taskStatusSql +
                  u", p.name, COALESCE(c.task_notes, ''), c.updated_at, c.project_id, c.rowid"
                  u" FROM conversations c JOIN projects p ON p.id = c.project_id"
                  u" WHERE c.archived_at IS NULL"_s;
    if (!keyColumn.isEmpty())
        sql += u" AND "_s + keyColumn + u" IN (SELECT value FROM json_each(?))"_s;
    sql::Statement statement = connection.prepare(sql + u" ORDER BY c.rowid"_s);
    if (!keyColumn.isEmpty()) {
        const QStringList values(keys.cbegin(), keys.cend());
        statement.bind(
            1,
            QString::fromUtf8(
                QJsonDocument(QJsonArray::fromStringList(values)).toJson(QJsonDocument::Compact)));
    }
    std::vector<SearchTask> tasks;
    while (statement.step()) {
        SearchTask task;
        task.row = SearchTaskRow{statement.text(0), statement.text(1), statement.text(2),
                                 statement.text(3), statement.text(4), statement.text(5),
                                 statement.int64(6)};
        task.projectId = statement.text(7);
        task.rowId = statement.int64(8);
        tasks.push_back(std::move(task));
    }
    return tasks;
}

SearchTaskList readSearchTasks(sql::Connection& connection)
{
    SearchTaskList list;
    list.tasks = readSearchTaskRows(connection);
    for (size_t task = 0; task < list.tasks.size(); ++task)
        SearchTaskList::Tokens::add(list.tokens.entries, task, list.tasks[task].row);
    SearchTaskList::Tokens::sortUnique(list.tokens.entries);
    return list;
}

// The writes reported since the tasks were read: the tasks and projects they named, or that
// one of them named none (or reached the tasks by a cascade).
struct ReportedTaskWrites
{
    bool unnamed = false;
    QSet<QString> taskIds;
    QSet<QString> projectIds;

    bool any() const { return unnamed || !taskIds.isEmpty() || !projectIds.isEmpty(); }
};

// Folds `fresh` (rows read again, in row order) into `list`: a kept task that `reread` says was
// read again is replaced by its fresh row, or goes when it has none (archived, deleted); fresh
// rows of tasks not kept are inserted in their place. Only the tasks whose row changed are
// tokenised again, since tokenising is most of a read.
void foldSearchTasks(SearchTaskList& list, std::vector<SearchTask> fresh,
                     const std::function<bool(const SearchTask&)>& reread)
{
    std::vector<SearchTask> merged;
    merged.reserve(list.tasks.size() + fresh.size());
    std::vector<qint64> newIndexOf(list.tasks.size(), -1);
    std::vector<bool> changed;
    changed.reserve(merged.capacity());
    size_t next = 0;
    const auto takeFresh = [&] {
        changed.push_back(true);
        merged.push_back(std::move(fresh[next++]));
    };
    for (size_t i = 0; i < list.tasks.size(); ++i) {
        SearchTask& kept = list.tasks[i];
        while (next < fresh.size() && fresh[next].rowId < kept.rowId)
            takeFresh();
        if (next < fresh.size() && fresh[next].rowId == kept.rowId) {
            const bool same = fresh[next].row.id == kept.row.id &&
                              SearchTaskList::Tokens::sameTexts(fresh[next].row, kept.row);
            if (same)
                newIndexOf[i] = qint64(merged.size());
            changed.push_back(!same);
            merged.push_back(std::move(fresh[next++]));
        } else if (!reread(kept)) {
            newIndexOf[i] = qint64(merged.size());
            changed.push_back(false);
            merged.push_back(std::move(kept));
        }
    }
    while (next < fresh.size())
        takeFresh();
    list.tasks = std::move(merged);
    list.tokens.renumber(newIndexOf, changed, list.tasks);
}

// Most writes change tasks that stay where they are (a status, a title, a time): when every
// named task came back and is kept, their rows are replaced where they are, and the tokens are
// left alone unless their texts changed. Says whether it could.
bool replaceSearchTasksInPlace(SearchTaskList& list, std::vector<SearchTask>& fresh,
                               qsizetype named)
{
    if (qsizetype(fresh.size()) != named)
        return false;
    std::vector<size_t> places;
    places.reserve(fresh.size());
    for (const SearchTask& task : fresh) {
        const auto at = std::lower_bound(
            list.tasks.begin(), list.tasks.end(), task.rowId,
            [](const SearchTask& kept, qint64 rowId) { return kept.rowId < rowId; });
        if (at == list.tasks.end() || at->rowId != task.rowId || at->row.id != task.row.id)
            return false;
        places.push_back(size_t(at - list.tasks.begin()));
    }
    std::vector<qint64> newIndexOf;
    std::vector<bool> changed;
    for (size_t i = 0; i < fresh.size(); ++i) {
        SearchTask& kept = list.tasks[places[i]];
        if (!SearchTaskList::Tokens::sameTexts(kept.row, fresh[i].row)) {
            if (changed.empty()) {
                newIndexOf.resize(list.tasks.size());
                std::iota(newIndexOf.begin(), newIndexOf.end(), qint64(0));
                changed.resize(list.tasks.size());
            }
            newIndexOf[places[i]] = -1;
            changed[places[i]] = true;
        }
        kept = std::move(fresh[i]);
    }
    if (!changed.empty())
        list.tokens.renumber(newIndexOf, changed, list.tasks);
    return true;
}

// Brings the kept tasks up to the reported writes: the named tasks and the tasks of the named
// projects are read again by key, or every task when a write named none.
void rereadSearchTasks(sql::Connection& connection, SearchTaskList& list,
                       const ReportedTaskWrites& writes)
{
    if (writes.unnamed) {
        foldSearchTasks(list, readSearchTaskRows(connection),
                        [](const SearchTask&) { return true; });
        return;
    }
    std::vector<SearchTask> fresh;
    if (!writes.taskIds.isEmpty())
        fresh = readSearchTaskRows(connection, u"c.id"_s, writes.taskIds);
    if (writes.projectIds.isEmpty() &&
        replaceSearchTasksInPlace(list, fresh, writes.taskIds.size()))
        return;
    if (!writes.projectIds.isEmpty()) {
        // A task named itself and through its project comes back from both reads.
        std::vector<SearchTask> ofProjects =
            readSearchTaskRows(connection, u"c.project_id"_s, writes.projectIds);
        const auto middle = fresh.insert(fresh.end(), std::make_move_iterator(ofProjects.begin()),
                                         std::make_move_iterator(ofProjects.end()));
        const auto byRow = [](const SearchTask& a, const SearchTask& b) {
            return a.rowId < b.rowId;
        };
        std::inplace_merge(fresh.begin(), middle, fresh.end(), byRow);
        fresh.erase(std::unique(fresh.begin(), fresh.end(),
                                [](const SearchTask& a, const SearchTask& b) {
                                    return a.rowId == b.rowId;
                                }),
                    fresh.end());
    }
    foldSearchTasks(list, std::move(fresh), [&](const SearchTask& task) {
        return writes.taskIds.contains(task.row.id) || writes.projectIds.contains(task.projectId);
    });
}

// Of the given tasks, the visible ones, each with whether it has a prompt that is not pending
// delete: one statement however many tasks are asked about, none when there are none.
QHash<QString, bool> visibleTasksWithPromptFlag(sql::Connection& connection,
                                                const QStringList& taskIds)
{
    QHash<QString, bool> visible;
    if (taskIds.isEmpty())
        return visible;
    sql::Statement statement = connection.prepare(
        u"SELECT c.id, EXISTS "_s + liveDialogOfTaskSql +
        u" FROM conversations c WHERE c.id IN (SELECT value FROM json_each(?)) AND "_s +
        visibility::visibleConversation());
    statement.bind(
        1, QString::fromUtf8(
               QJsonDocument(QJsonArray::fromStringList(taskIds)).toJson(QJsonDocument::Compact)));
    while (statement.step())
        visible.insert(statement.text(0), statement.int64(1) != 0);
    return visible;
}

// What the exact check needs to find somewhere in a candidate for it to pass: every token of
// every chunk (a prefix of a token, or the whole token), or a token-less chunk's literal text.
// Lower-casing maps character by character, so in lower-case form each is a substring of the
// candidate's lower-cased text.
struct ExactCheckNeedles
{
    QStringList all;
    // Those that are chunk tokens, lower-cased whatever the letter case asked for: each must
    // start a token of the candidate, and so, lower-cased, a lower-cased token.
    QStringList tokens;

    ExactCheckNeedles(const QList<WorkspaceSearchChunk>& chunks, bool caseSensitive)
    {
        for (const WorkspaceSearchChunk& chunk : chunks) {
            if (chunk.tokens.isEmpty())
                all.append(caseSensitive ? chunk.text : TextNormalizer::toLowerFull(chunk.text));
            for (const QString& token : chunk.tokens) {
                tokens.append(TextNormalizer::toLowerFull(token));
                all.append(caseSensitive ? token : tokens.last());
            }
        }
    }
};

// The tasks that may pass the exact check, in ascending order: those whose tokens may start
// with the rarest token needle are looked up, and only their texts are searched for every
// needle. Lower-casing maps character by character, so a token that starts with a needle in
// exact case does so lower-cased too.
std::vector<size_t> candidateTasks(const SearchTaskList& tasks, bool caseSensitive,
                                   const ExactCheckNeedles& needles)
{
    std::pair<size_t, size_t> rarest{0, tasks.tokens.entries.size()};
    for (const QString& token : needles.tokens) {
        const std::pair<size_t, size_t> run = tasks.tokens.run(token);
        if (run.second - run.first < rarest.second - rarest.first)
            rarest = run;
    }
    std::vector<size_t> holders;
    if (needles.tokens.isEmpty()) {
        // Nothing to look up by: every task is a candidate.
        holders.resize(tasks.tasks.size());
        std::iota(holders.begin(), holders.end(), size_t(0));
    } else {
        for (size_t i = rarest.first; i < rarest.second; ++i)
            holders.push_back(tasks.tokens.entries[i].task);
        std::sort(holders.begin(), holders.end());
        holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
    }
    std::vector<size_t> candidates;
    for (const size_t task : holders) {
        const QString text = searchableText(tasks.tasks[task].row);
        const QString comparable = caseSensitive ? text : TextNormalizer::toLowerFull(text);
        const bool holdsAll =
            std::all_of(needles.all.cbegin(), needles.all.cend(),
                        [&](const QString& needle) { return comparable.contains(needle); });
        if (holdsAll)
            candidates.push_back(task);
    }
    return candidates;
}

} // namespace search_tasks

using namespace search_tasks;

namespace {

DialogSearchResult taskLevelResult(const SearchTaskRow& task, QString preview)
{
    return DialogSearchResult{std::nullopt, task.id,          task.displayTitle,
                              task.status,  task.projectName, std::move(preview)};
}

SortableSearchHit taskLevelHit(const SearchTaskRow& task, FieldHit hit)
{
    return {taskLevelResult(task, std::move(hit.preview)), hit.fieldIndex, hit.start,
            task.updatedAt};
}

// A task that passed a task-level check, with where it showed its match.
struct TaskCandidate
{
    size_t index = 0;
    FieldHit hit;
};

QStringList taskIdsOf(const SearchTaskList& tasks, const std::vector<TaskCandidate>& candidates)
{
    QStringList ids;
    ids.reserve(qsizetype(candidates.size()));
    for (const TaskCandidate& candidate : candidates)
        ids.append(tasks.tasks[candidate.index].row.id);
    return ids;
}

// A prompt without text found through its task, tags or project has an empty full-text
// excerpt; it shows the labelled excerpt of the first of those that holds a match instead, as
// the case-sensitive search gives it. Read only for such hits.
class EmptyExcerptLabeller
{
public:
    EmptyExcerptLabeller(sql::Connection& db, const QList<WorkspaceSearchChunk>& chunks,
                         const TextMatchOptions& options)
        : m_db(db)
        , m_chunks(chunks)
        , m_options(options)
    {}

    // The labelled excerpt of the prompt, when one of its other fields holds a match.
    std::optional<QString> excerptOf(const QString& dialogId)
    {
        if (!m_fields)
            m_fields = m_db.prepare(u"SELECT COALESCE(c.title, ''), "_s + dialogTagNamesSql +
                                    u", p.name FROM dialogs d"
                                    u" JOIN conversations c ON c.id = d.conversation_id"
                                    u" JOIN projects p ON p.id = c.project_id WHERE d.id = ?"_s);
        m_fields->reset();
        m_fields->bind(1, dialogId);
        if (!m_fields->step())
            return std::nullopt;
        const QList<SearchField> labelled{
            SearchField(m_fields->text(0), u"Task"_s),
            SearchField(m_fields->text(1), u"Tags"_s),
            SearchField(m_fields->text(2), u"Project"_s),
        };
        if (std::optional<FieldHit> hit = firstFieldHit(labelled, m_chunks, m_options))
            return std::move(hit->preview);
        return std::nullopt;
    }

private:
    sql::Connection& m_db;
    const QList<WorkspaceSearchChunk>& m_chunks;
    const TextMatchOptions& m_options;
    std::optional<sql::Statement> m_fields;
};

// The full-text excerpt of a prompt body, as the ranked statement makes it.
const QString dialogExcerptSql = u"snippet(dialog_fts, 2, '<mark>', '</mark>', ' \u2026 ', 18)"_s;

} // namespace

struct SearchTaskCache::Data
{
    // The writes reported since the searching thread last looked. Added to on the database's
    // thread, taken by the searching one.
    struct Reports
    {
        std::mutex mutex;
        ReportedTaskWrites writes;
    };
    std::shared_ptr<Reports> reports = std::make_shared<Reports>();
    // Receives the reports; lives on the database's thread.
    QObject listener;
    // The connection the tasks were read on; none: not read yet.
    const sql::Connection* connection = nullptr;
    SearchTaskList tasks;
};

SearchTaskCache::SearchTaskCache(sql::Database& database)
    : d(std::make_unique<Data>())
{
    // The tables the kept columns come from; visibility and prompts are read per search.
    QObject::connect(&database, &sql::Database::changed, &d->listener,
                     [reports = d->reports](const sql::ChangeNotice& notice) {
                         const auto rowsOf = [&](sql::TableId table) {
                             return notice.touches(table) ? notice.rowsOf(table) : sql::RowKeys{};
                         };
                         if (!notice.touches(ConversationsTable::tableId) &&
                             !notice.touches(ProjectsTable::tableId))
                             return;
                         const std::optional<sql::RowKeys> tasks =
                             rowsOf(ConversationsTable::tableId);
                         const std::optional<sql::RowKeys> projects =
                             rowsOf(ProjectsTable::tableId);
                         const std::lock_guard lock(reports->mutex);
                         if (!tasks || !projects) {
                             reports->writes.unnamed = true;
                             return;
                         }
                         reports->writes.taskIds.unite(*tasks);
                         reports->writes.projectIds.unite(*projects);
                     });
}

SearchTaskCache::~SearchTaskCache() = default;

SearchRepository::SearchRepository(AppDatabase& database)
    : m_database(&database)
{}

SearchRepository::SearchRepository(sql::Connection& connection, std::function<bool()> isCancelled,
                                   SearchTaskCache* taskCache)
    : m_connection(&connection)
    , m_isCancelled(std::move(isCancelled))
    , m_taskCache(taskCache)
{}

namespace {

// The tasks: read now, or kept from an earlier search on the same connection while no write to
// them was reported since.
const SearchTaskList& searchTasks(sql::Connection& db, SearchTaskCache* taskCache,
                                  SearchTaskList& uncached)
{
    if (!taskCache) {
        uncached = readSearchTasks(db);
        return uncached;
    }
    SearchTaskCache::Data& cache = taskCache->data();
    // Taken before the read: a write reported while it runs is read again by the next search.
    ReportedTaskWrites writes;
    {
        const std::lock_guard lock(cache.reports->mutex);
        writes = std::exchange(cache.reports->writes, {});
    }
    if (cache.connection != &db) {
        cache.tasks = readSearchTasks(db);
        cache.connection = &db;
    } else if (writes.any()) {
        rereadSearchTasks(db, cache.tasks, writes);
    }
    return cache.tasks;
}

// The project and scope filters, applied in memory.
struct SearchTaskFilter
{
    std::optional<QString> projectId;
    std::optional<QSet<QString>> conversationIds;

    SearchTaskFilter(const std::optional<QString>& project, const std::optional<QStringList>& ids)
        : projectId(project)
    {
        if (ids)
            conversationIds = QSet<QString>(ids->cbegin(), ids->cend());
    }

    bool accepts(const SearchTask& task) const
    {
        return (!projectId || task.projectId == *projectId) &&
               (!conversationIds || conversationIds->contains(task.row.id));
    }
};

} // namespace

sql::Connection& SearchRepository::connection() const
{
    return m_connection ? *m_connection : m_database->connection();
}

void SearchRepository::throwIfCancelled() const
{
    if (m_isCancelled && m_isCancelled())
        throw SearchCancelledException();
}

void SearchRepository::syncDialogIndex(const QString& dialogId) const
{
    sql::Connection& connection = this->connection();
    DialogFtsTable::rows.remove(connection, dialogId);
    const auto row = connection.selectFirst(
        u"SELECT d.id, d.conversation_id, d.draft_text, COALESCE((SELECT GROUP_CONCAT(t.name, ' ')"
        u" FROM dialog_tags dt JOIN tags t ON t.id = dt.tag_id WHERE dt.dialog_id = d.id), ''),"
        u" COALESCE(c.title, ''), p.name"
        u" FROM dialogs d JOIN conversations c ON c.id = d.conversation_id"
        u" JOIN projects p ON p.id = c.project_id WHERE d.id = ? AND "_s +
            visibility::visibleDialog(),
        [](const sql::Statement& result) {
            return DialogIndexRow{result.text(0), result.text(1), result.text(2),
                                  result.text(3), result.text(4), result.text(5)};
        },
        dialogId);
    if (!row)
        return;
    connection.execute(u"INSERT INTO dialog_fts (rowid, dialog_id, conversation_id, body, tags,"
                       u" conversation_title, project_name) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
                       {sql::insertedInto(DialogFtsTable::tableId)},
                       DialogFtsTable::rows.freeSlot(connection, dialogId), row->dialogId,
                       row->conversationId, TextNormalizer::normalizeSearchText(row->body),
                       row->tags, row->conversationTitle, row->projectName);
}

void SearchRepository::removeConversationDialogsFromIndex(const QString& conversationId) const
{
    connection().execute(u"DELETE FROM dialog_fts WHERE conversation_id = ?"_s,
                         {sql::deletedFrom(DialogFtsTable::tableId)}, conversationId);
}

void SearchRepository::syncSnippetIndex(const QString& snippetId) const
{
    sql::Connection& connection = this->connection();
    SnippetFtsTable::rows.remove(connection, snippetId);
    const auto row = connection.selectFirst(
        u"SELECT title, content FROM snippets WHERE id = ? AND archived_at IS NULL LIMIT 1"_s,
        [](const sql::Statement& result) {
            return std::pair<QString, QString>{result.text(0), result.text(1)};
        },
        snippetId);
    if (!row)
        return;
    connection.execute(u"INSERT INTO snippet_fts (rowid, snippet_id, title, content)"
                       u" VALUES (?, ?, ?, ?)"_s,
                       {sql::insertedInto(SnippetFtsTable::tableId)},
                       SnippetFtsTable::rows.freeSlot(connection, snippetId), snippetId, row->first,
                       TextNormalizer::normalizeSearchText(row->second));
}

QString SearchRepository::ftsQuery(const QString& comparableQuery, bool wholeWord)
{
    QStringList quoted;
    static const QRegularExpression whitespaceRun(u"\\s+"_s);
    for (const QString& piece : comparableQuery.split(whitespaceRun, Qt::SkipEmptyParts)) {
        for (const WorkspaceSearchTokenSpan& token :
             WorkspaceSearchMatcher::tokenize(TextNormalizer::trim(piece)))
            quoted.append(u"\""_s + token.text + (wholeWord ? u"\""_s : u"\"*"_s));
    }
    if (quoted.isEmpty())
        return u"\"\""_s;
    return quoted.join(u' ');
}

QList<DialogSearchResult>
SearchRepository::searchDialogs(const QString& query, const TextMatchOptions& options,
                                const std::optional<QStringList>& conversationIds,
                                const std::optional<QString>& projectId) const
{
    return searchDialogHits(query, options, conversationIds, projectId, true).results;
}

SearchRepository::DialogHits
SearchRepository::searchDialogsWithoutExcerpts(const QString& query,
                                               const TextMatchOptions& options,
                                               const std::optional<QStringList>& conversationIds,
                                               const std::optional<QString>& projectId) const
{
    return searchDialogHits(query, options, conversationIds, projectId, false);
}

std::optional<QList<DialogSearchResult>>
SearchRepository::searchFirstDialogsOf(const QString& query, const TextMatchOptions& options,
                                       const QStringList& orderedConversationIds,
                                       const std::optional<QString>& projectId, int indexRows) const
{
    sql::Connection& db = connection();
    if (DialogFtsTable::rows.hasUnkeyedRows(db))
        return std::nullopt;
    // A task is taken whole, so that its hits are all of its hits.
    const int rowLimit = firstDialogsRowLimitFactor * indexRows;
    QStringList tasks;
    QList<qint64> rows;
    sql::Statement prompts = db.prepare(u"SELECT id FROM dialogs WHERE conversation_id = ?"_s);
    for (const QString& conversationId : orderedConversationIds) {
        if (rows.size() >= indexRows)
            break;
        throwIfCancelled();
        tasks.append(conversationId);
        prompts.reset();
        prompts.bind(1, conversationId);
        while (prompts.step()) {
            if (const std::optional<qint64> row =
                    DialogFtsTable::rows.keyedRowOf(db, prompts.text(0)))
                rows.append(*row);
        }
        if (rows.size() > rowLimit)
            return std::nullopt;
    }
    if (tasks.isEmpty())
        return QList<DialogSearchResult>();
    return searchDialogHits(query, options, tasks, projectId, true, &rows).results;
}

QList<std::optional<QString>>
SearchRepository::dialogExcerpts(const QString& query, const TextMatchOptions& options,
                                 const QList<qint64>& excerptRows) const
{
    QList<std::optional<QString>> excerpts(excerptRows.size());
    const QString comparable = TextNormalizer::normalizeComparableText(query);
    if (excerptRows.isEmpty() || !WorkspaceSearchMatcher::usesTokenMatching(comparable))
        return excerpts;
    sql::Connection& db = connection();
    const QList<WorkspaceSearchChunk> chunks = WorkspaceSearchMatcher::searchChunks(comparable);
    EmptyExcerptLabeller labeller(db, chunks, options);
    // The row constraint lets the index seek straight to the row instead of walking every hit.
    sql::Statement statement = db.prepare(u"SELECT f.dialog_id, "_s + dialogExcerptSql +
                                          u" FROM dialog_fts f WHERE dialog_fts MATCH ?"
                                          u" AND f.rowid = ?"_s);
    const QString match = ftsQuery(comparable, options.isWholeWord);
    for (qsizetype i = 0; i < excerptRows.size(); ++i) {
        statement.reset();
        statement.bind(1, match);
        statement.bind(2, excerptRows[i]);
        if (!statement.step())
            continue;
        QString excerpt = statement.text(1);
        if (excerpt.isEmpty())
            excerpt = labeller.excerptOf(statement.text(0)).value_or(QString());
        excerpts[i] = std::move(excerpt);
    }
    return excerpts;
}

SearchRepository::DialogHits
SearchRepository::searchDialogHits(const QString& query, const TextMatchOptions& options,
                                   const std::optional<QStringList>& conversationIds,
                                   const std::optional<QString>& projectId, bool withExcerpts,
                                   const QList<qint64>* indexRows) const
{
    const QString comparable = TextNormalizer::normalizeComparableText(query);
    if (comparable.isEmpty())
        return {};
    const std::optional<QStringList> scope = normalizedConversationIds(conversationIds);
    if (scope && scope->isEmpty())
        return {};
    if (WorkspaceSearchMatcher::hasQuotedTokenQuery(comparable))
        return {};
    DialogHits hits;
    if (!WorkspaceSearchMatcher::usesTokenMatching(comparable)) {
        hits.results = searchDialogsByRegex(
            CompiledRegex::literal(comparable, options.caseSensitivity()), scope, projectId);
        hits.excerptRows.fill(0, hits.results.size());
        return hits;
    }

    sql::Connection& db = connection();
    const bool caseSensitive = options.isCaseSensitive;
    const QList<WorkspaceSearchChunk> chunks = WorkspaceSearchMatcher::searchChunks(comparable);
    const QString match = ftsQuery(comparable, options.isWholeWord);
    SearchSqlFilter filter;
    filter.addProject(projectId);
    // The index rows are of the scope's tasks: looked up by task as well, the planner may run
    // the MATCH once per task.
    if (indexRows)
        filter.addIndexRows(*indexRows);
    else
        filter.addConversationIds(scope);

    QList<DialogSearchResult>& results = hits.results;
    const QString fromClause = u" FROM dialog_fts f JOIN dialogs d ON d.id = f.dialog_id"
                               u" JOIN conversations c ON c.id = f.conversation_id"
                               u" JOIN projects p ON p.id = c.project_id"
                               u" WHERE dialog_fts MATCH ? AND "_s +
                               visibility::visibleDialog() + filter.sql +
                               u" ORDER BY rank, f.rowid"_s;
    if (!caseSensitive) {
        sql::Statement statement = db.prepare(
            u"SELECT f.dialog_id, f.conversation_id, "_s + untitledTaskSql + u", "_s +
            taskStatusSql + u", p.name, "_s + (withExcerpts ? dialogExcerptSql : u"f.rowid"_s) +
            u", bm25(dialog_fts, 4.0, 1.5, 1.0, 0.6) AS rank"_s + fromClause);
        bindSearchValues(statement, {match}, filter);
        EmptyExcerptLabeller labeller(db, chunks, options);
        // A common word finds most prompts of a few thousand tasks: the hits of a task share
        // one copy of its texts instead of each reading its own.
        QHash<QString, DialogSearchResult> tasks;
        while (statement.step()) {
            QString preview;
            if (withExcerpts) {
                preview = statement.text(5);
                if (preview.isEmpty())
                    preview = labeller.excerptOf(statement.text(0)).value_or(QString());
            } else {
                hits.excerptRows.append(statement.int64(5));
            }
            const QString conversationId = statement.text(1);
            auto task = tasks.constFind(conversationId);
            if (task == tasks.cend())
                task = tasks.insert(conversationId,
                                    DialogSearchResult{std::nullopt, conversationId,
                                                       statement.text(2), statement.text(3),
                                                       statement.text(4), QString()});
            results.append(DialogSearchResult{statement.text(0), task->conversationId,
                                              task->conversationTitle, task->status,
                                              task->projectName, std::move(preview)});
        }
    } else {
        // Full-text matching folds case and accents, so it only offers candidates, in rank
        // order; the exact check decides. One statement read a page at a time sees one
        // consistent snapshot and reads each candidate once.
        sql::Statement statement = db.prepare(
            u"SELECT f.dialog_id, f.conversation_id, COALESCE(c.title, ''), "_s + untitledTaskSql +
            u", "_s + taskStatusSql + u", p.name, "_s + dialogTagNamesSql +
            u", COALESCE(d.draft_text, ''), bm25(dialog_fts, 4.0, 1.5, 1.0, 0.6) AS rank"_s +
            fromClause);
        bindSearchValues(statement, {match}, filter);
        int rowsInPage = 0;
        while (statement.step()) {
            if (++rowsInPage == candidatePageSize) {
                rowsInPage = 0;
                throwIfCancelled();
            }
            const QList<SearchField> fields{
                SearchField(statement.text(7)),
                SearchField(statement.text(2), u"Task"_s),
                SearchField(statement.text(6), u"Tags"_s),
                SearchField(statement.text(5), u"Project"_s),
            };
            std::optional<FieldHit> hit = exactFieldHit(fields, chunks, options);
            if (!hit)
                continue;
            results.append(DialogSearchResult{statement.text(0), statement.text(1),
                                              statement.text(3), statement.text(4),
                                              statement.text(5), std::move(hit->preview)});
        }
    }

    // Tasks found by their current title although none of their prompts matched (their index
    // rows may hold an older title), and tasks without prompts found by their title, notes or
    // project name. A task of the main pass has a visible prompt: it is in neither. Tasks are
    // checked in memory; a task whose text lacks one of the needles cannot pass the exact check
    // and is skipped before its fields are tokenised. A title that matches makes the three
    // fields match too, so the check of all three finds every task of both passes, and only for
    // those is it asked which are visible and which have a prompt.
    QSet<QString> foundTasks;
    for (const DialogSearchResult& result : std::as_const(results))
        foundTasks.insert(result.conversationId);
    const ExactCheckNeedles needles(chunks, caseSensitive);
    const SearchTaskFilter taskFilter(projectId, scope);
    SearchTaskList uncachedTasks;
    const SearchTaskList& tasks = searchTasks(db, m_taskCache, uncachedTasks);
    std::vector<TaskCandidate> passed;
    for (const size_t index : candidateTasks(tasks, caseSensitive, needles)) {
        const SearchTask& task = tasks.tasks[index];
        if (!taskFilter.accepts(task) || foundTasks.contains(task.row.id))
            continue;
        throwIfCancelled();
        const QList<SearchField> fields{
            SearchField(task.row.rawTitle, u"Task"_s),
            SearchField(task.row.notes, u"Task notes"_s),
            SearchField(task.row.projectName, u"Project"_s),
        };
        if (std::optional<FieldHit> hit = exactFieldHit(fields, chunks, options))
            passed.push_back({index, std::move(*hit)});
    }
    const QHash<QString, bool> visible = visibleTasksWithPromptFlag(db, taskIdsOf(tasks, passed));
    std::vector<SortableSearchHit> titleHits;
    std::vector<SortableSearchHit> taskOnlyHits;
    for (TaskCandidate& candidate : passed) {
        const SearchTaskRow& task = tasks.tasks[candidate.index].row;
        const auto hasPrompt = visible.constFind(task.id);
        if (hasPrompt == visible.cend())
            continue;
        if (!*hasPrompt) {
            taskOnlyHits.push_back(taskLevelHit(task, std::move(candidate.hit)));
            continue;
        }
        const QList<SearchField> title{SearchField(task.rawTitle, u"Task"_s)};
        if (std::optional<FieldHit> hit = exactFieldHit(title, chunks, options))
            titleHits.push_back(taskLevelHit(task, std::move(*hit)));
    }

    results.append(sortedSearchHits(std::move(titleHits)));
    results.append(sortedSearchHits(std::move(taskOnlyHits)));
    hits.excerptRows.resize(results.size(), 0);
    return hits;
}

QList<DialogSearchResult>
SearchRepository::searchDialogsByRegex(const CompiledRegex& pattern,
                                       const std::optional<QStringList>& conversationIds,
                                       const std::optional<QString>& projectId) const
{
    const std::optional<QStringList> scope = normalizedConversationIds(conversationIds);
    if (scope && scope->isEmpty())
        return {};
    sql::Connection& db = connection();
    SearchSqlFilter filter;
    filter.addProject(projectId);
    filter.addConversationIds(scope);

    std::vector<SortableSearchHit> promptHits;
    sql::Statement statement =
        db.prepare(u"SELECT d.id, d.conversation_id, COALESCE(c.title, ''), "_s + untitledTaskSql +
                   u", "_s + taskStatusSql + u", p.name, "_s + dialogTagNamesSql +
                   u", COALESCE(d.draft_text, ''), d.updated_at FROM dialogs d"
                   u" JOIN conversations c ON c.id = d.conversation_id"
                   u" JOIN projects p ON p.id = c.project_id WHERE "_s +
                   visibility::visibleDialog() + filter.sql);
    bindSearchValues(statement, {}, filter);
    int rowsRead = 0;
    while (statement.step()) {
        if (++rowsRead % searchCancelCheckInterval == 0)
            throwIfCancelled();
        const QList<std::pair<QString, QString>> fields{
            {QString(), statement.text(7)},
            {u"Task"_s, statement.text(2)},
            {u"Tags"_s, statement.text(6)},
            {u"Project"_s, statement.text(5)},
        };
        std::optional<FieldHit> hit = regexFieldHit(fields, pattern);
        if (!hit)
            continue;
        promptHits.push_back(
            {DialogSearchResult{statement.text(0), statement.text(1), statement.text(3),
                                statement.text(4), statement.text(5), std::move(hit->preview)},
             hit->fieldIndex, hit->start, statement.int64(8)});
    }

    // Tasks without prompts: a task with a prompt hit has a visible prompt and is not checked.
    QSet<QString> foundTasks;
    for (const SortableSearchHit& hit : promptHits)
        foundTasks.insert(hit.result.conversationId);
    const SearchTaskFilter taskFilter(projectId, scope);
    SearchTaskList uncachedTasks;
    const SearchTaskList& tasks = searchTasks(db, m_taskCache, uncachedTasks);
    std::vector<TaskCandidate> passed;
    for (size_t index = 0; index < tasks.tasks.size(); ++index) {
        if (++rowsRead % searchCancelCheckInterval == 0)
            throwIfCancelled();
        const SearchTaskRow& task = tasks.tasks[index].row;
        if (!taskFilter.accepts(tasks.tasks[index]) || foundTasks.contains(task.id))
            continue;
        const QList<std::pair<QString, QString>> fields{
            {u"Task"_s, task.rawTitle},
            {u"Task notes"_s, task.notes},
            {u"Project"_s, task.projectName},
        };
        if (std::optional<FieldHit> hit = regexFieldHit(fields, pattern))
            passed.push_back({index, std::move(*hit)});
    }
    const QHash<QString, bool> visible = visibleTasksWithPromptFlag(db, taskIdsOf(tasks, passed));
    std::vector<SortableSearchHit> taskOnlyHits;
    for (TaskCandidate& candidate : passed) {
        const SearchTaskRow& task = tasks.tasks[candidate.index].row;
        if (visible.value(task.id, true))
            continue; // hidden, or it has a prompt
        taskOnlyHits.push_back(taskLevelHit(task, std::move(candidate.hit)));
    }

    QList<DialogSearchResult> results = sortedSearchHits(std::move(promptHits));
    results.append(sortedSearchHits(std::move(taskOnlyHits)));
    return results;
}

QList<DialogSearchResult>
SearchRepository::searchDialogsByTagIds(const QStringList& tagIds,
                                        const std::optional<QString>& projectId) const
{
    const QStringList ids = sql_lists::normalizedIds(tagIds);
    if (ids.isEmpty())
        return {};
    SearchSqlFilter filter;
    filter.addProject(projectId);
    sql::Statement statement = connection().prepare(
        u"SELECT d.id, d.conversation_id, "_s + untitledTaskSql + u", "_s + taskStatusSql +
        u", p.name, COALESCE((SELECT trim(d2.draft_text) FROM dialogs d2 WHERE d2.id = d.id), '')"
        u" FROM dialogs d JOIN conversations c ON c.id = d.conversation_id"
        u" JOIN projects p ON p.id = c.project_id JOIN dialog_tags dt ON dt.dialog_id = d.id"
        u" WHERE dt.tag_id IN ("_s +
        sql_lists::placeholders(ids.size()) + u") AND "_s + visibility::visibleDialog() +
        filter.sql +
        u" GROUP BY d.id, d.conversation_id, c.title, p.name, d.updated_at"
        u" HAVING COUNT(DISTINCT dt.tag_id) = ? ORDER BY d.updated_at DESC"_s);
    const int next = bindSearchValues(statement, ids, filter);
    statement.bind(next, ids.size());
    QList<DialogSearchResult> results;
    while (statement.step()) {
        results.append(DialogSearchResult{statement.text(0), statement.text(1), statement.text(2),
                                          statement.text(3), statement.text(4), statement.text(5)});
    }
    return results;
}

QList<SnippetSearchResult> SearchRepository::searchSnippets(const QString& query,
                                                            const TextMatchOptions& options) const
{
    const QString comparable = TextNormalizer::normalizeComparableText(query);
    if (comparable.isEmpty() || WorkspaceSearchMatcher::hasQuotedTokenQuery(comparable))
        return {};
    sql::Connection& db = connection();
    QList<SnippetSearchResult> results;

    if (!WorkspaceSearchMatcher::usesTokenMatching(comparable)) {
        const Qt::CaseSensitivity caseSensitivity = options.caseSensitivity();
        sql::Statement statement =
            db.prepare(u"SELECT id, title, COALESCE(content, '') FROM snippets"
                       u" WHERE archived_at IS NULL ORDER BY updated_at DESC LIMIT ?"_s);
        statement.bind(1, literalSnippetScanLimit);
        while (statement.step() && results.size() < snippetResultLimit) {
            const QString title = statement.text(1);
            const QString content = statement.text(2);
            qsizetype at = WorkspaceSearchMatcher::indexOfText(title, comparable, caseSensitivity);
            QString preview;
            if (at >= 0) {
                preview = labeledExcerpt(u"Title"_s, title, {at, at + comparable.size()});
            } else {
                at = WorkspaceSearchMatcher::indexOfText(content, comparable, caseSensitivity);
                if (at < 0)
                    continue;
                preview = searchExcerpt(content, at, at + comparable.size());
            }
            results.append(SnippetSearchResult{statement.text(0), title, preview});
        }
        return results;
    }

    const QString match = ftsQuery(comparable, options.isWholeWord);
    const QString fromClause = u" FROM snippet_fts f JOIN snippets s ON s.id = f.snippet_id"
                               u" WHERE snippet_fts MATCH ? ORDER BY rank"_s;
    if (!options.isCaseSensitive) {
        sql::Statement statement =
            db.prepare(u"SELECT f.snippet_id, s.title,"
                       u" snippet(snippet_fts, 2, '<mark>', '</mark>', ' \u2026 ', 18),"
                       u" bm25(snippet_fts, 3.0, 1.2) AS rank"_s +
                       fromClause + u" LIMIT ?"_s);
        statement.bind(1, match);
        statement.bind(2, snippetResultLimit);
        while (statement.step())
            results.append(
                SnippetSearchResult{statement.text(0), statement.text(1), statement.text(2)});
        return results;
    }

    const QList<WorkspaceSearchChunk> chunks = WorkspaceSearchMatcher::searchChunks(comparable);
    sql::Statement statement = db.prepare(u"SELECT f.snippet_id, s.title, COALESCE(s.content, ''),"
                                          u" bm25(snippet_fts, 3.0, 1.2) AS rank"_s +
                                          fromClause);
    statement.bind(1, match);
    int rowsInPage = 0;
    while (results.size() < snippetResultLimit && statement.step()) {
        if (++rowsInPage == candidatePageSize) {
            rowsInPage = 0;
            throwIfCancelled();
        }
        const QString title = statement.text(1);
        const QList<SearchField> fields{SearchField(statement.text(2)), SearchField(title)};
        QList<WorkspaceSearchableField> plain{fields[0].field, fields[1].field};
        if (!WorkspaceSearchMatcher::matchesAllChunks(plain, chunks, options))
            continue;
        for (const SearchField& field : fields) {
            const std::optional<TextRange> found =
                WorkspaceSearchMatcher::findBestFieldMatch(field.field, chunks, options);
            if (!found)
                continue;
            const bool isTitle = field.field.text == title;
            results.append(SnippetSearchResult{
                statement.text(0), title,
                isTitle ? searchExcerpt(field.field.text, found->start, found->end, 20, 36)
                        : searchExcerpt(field.field.text, found->start, found->end)});
            break;
        }
    }
    return results;
}

} // namespace vellora
