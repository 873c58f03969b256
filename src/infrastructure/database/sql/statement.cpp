/*
 * Wraps SQLite prepared statements. StatementCache::take() hands out a Statement over an idle or
 * newly prepared handle for one SQL text, and the Statement's destructor resets it, clears its
 * bindings and gives it back for the next take() of the same text. In between, callers bind
 * parameters by 1-based position, call step() once per row or run() for statements without rows,
 * and read columns through typed readers that throw on an unexpected NULL. Texts are bound without
 * a copy, so their encoded bytes stay in the Statement until its bindings are cleared. SQLite
 * failures become SqlError carrying the statement text, and debug builds check before the first
 * step that every parameter was bound.
 */
#include "infrastructure/database/sql/statement.h"

#include "core/utils/stored_text_encoding.h"
#include "infrastructure/database/sql/sql_error.h"
#include "infrastructure/database/sql/statement_cache.h"

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>

namespace vellora::sql {

namespace {

// Below this many units a text converts in well under a millisecond: not worth keeping.
constexpr qsizetype largeTextUnits = 64 * 1024;

} // namespace

namespace detail {

// Deleter of StatementHandle; it runs whenever a handle is dropped instead of being given back to
// a cache.
void StatementFinalizer::operator()(sqlite3_stmt* statement) const noexcept
{
    sqlite3_finalize(statement);
}

} // namespace detail

// With a null cache, the destructor finalises the handle instead of handing it back.
Statement::Statement(detail::StatementHandle handle, StatementCache* cache, QString sql)
    : m_handle(std::move(handle))
    , m_cache(cache)
    , m_sql(std::move(sql))
{}

// The source is left with no handle and no cache, so its destructor returns at once and gives
// nothing back.
Statement::Statement(Statement&& other) noexcept
    : m_handle(std::move(other.m_handle))
    , m_cache(std::exchange(other.m_cache, nullptr))
    , m_sql(std::move(other.m_sql))
    , m_boundTexts(std::move(other.m_boundTexts))
    , m_columnIndexes(std::move(other.m_columnIndexes))
    , m_bound(std::move(other.m_bound))
    , m_stepped(other.m_stepped)
{}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        // Moving the current state into a local lets that local's destructor reset the old handle
        // and return it to its cache at the end of this block, just as destruction would.
        Statement discarded(std::move(*this));
        m_handle = std::move(other.m_handle);
        m_cache = std::exchange(other.m_cache, nullptr);
        m_sql = std::move(other.m_sql);
        m_boundTexts = std::move(other.m_boundTexts);
        m_columnIndexes = std::move(other.m_columnIndexes);
        m_bound = std::move(other.m_bound);
        m_stepped = other.m_stepped;
    }
    return *this;
}

Statement::~Statement()
{
    // A moved-from statement holds no handle and has nothing to return.
    if (!m_handle)
        return;
    sqlite3_reset(m_handle.get());
    // Bindings are cleared before the kept texts are released, because SQLite points into those
    // buffers. A handle given back therefore starts with every parameter NULL and no step in
    // progress.
    sqlite3_clear_bindings(m_handle.get());
    m_boundTexts.clear();
    if (m_cache != nullptr)
        m_cache->giveBack(m_sql, std::move(m_handle));
}

void Statement::prepareForBinding()
{
    // SQLite refuses to bind to a statement that has been stepped until it is reset, so a binding
    // after step() resets first. The earlier bindings stay in place.
    if (m_stepped) {
        sqlite3_reset(m_handle.get());
        m_stepped = false;
    }
}

void Statement::checkBind(int resultCode, int position)
{
    if (resultCode != SQLITE_OK) {
        throw SqlError(resultCode,
                       QStringLiteral("cannot bind parameter %1: %2")
                           .arg(position)
                           .arg(QString::fromUtf8(sqlite3_errstr(resultCode))),
                       sql());
    }
#ifndef NDEBUG
    // Debug builds record each bound position, stored 0-based, for requireEveryParameterBound(). A
    // failed bind has already thrown above and is not recorded.
    const auto slot = static_cast<std::size_t>(position - 1);
    if (m_bound.size() <= slot)
        m_bound.resize(slot + 1);
    m_bound[slot] = true;
#endif
}

void Statement::requireEveryParameterBound() const
{
#ifndef NDEBUG
    // Checked at the first step after a binding or a reset (bindings outlive a reset). A
    // position past the last parameter fails at binding already.
    const auto bound = std::count(m_bound.begin(), m_bound.end(), true);
    const int parameters = sqlite3_bind_parameter_count(m_handle.get());
    // Example: with ?1, ?2 and ?3 in the text and only positions 1 and 3 bound, this throws "2 of
    // the 3 parameters bound in: …".
    if (bound != parameters) {
        throw std::logic_error(QStringLiteral("%1 of the %2 parameters bound in: %3")
                                   .arg(bound)
                                   .arg(parameters)
                                   .arg(m_sql)
                                   .toStdString());
    }
#endif
}

Statement& Statement::bind(int position, std::nullopt_t)
{
    prepareForBinding();
    checkBind(sqlite3_bind_null(m_handle.get(), position), position);
    return *this;
}

Statement& Statement::bind(int position, std::nullptr_t)
{
    return bind(position, std::nullopt);
}

Statement& Statement::bind(int position, bool value)
{
    return bindInt64(position, value ? 1 : 0);
}

Statement& Statement::bindInt64(int position, std::int64_t value)
{
    prepareForBinding();
    checkBind(sqlite3_bind_int64(m_handle.get(), position, value), position);
    return *this;
}

Statement& Statement::bind(int position, double value)
{
    prepareForBinding();
    checkBind(sqlite3_bind_double(m_handle.get(), position, value), position);
    return *this;
}

Statement& Statement::bind(int position, const QString& text)
{
    // Texts of 65536 UTF-16 units or more go through the cache's reencoder when there is one.
    // Shorter texts, and statements without a cache, are encoded by encodeStoredText().
    StoredTextReencoder* const largeTexts = m_cache ? m_cache->largeTexts() : nullptr;
    if (largeTexts && text.size() >= largeTextUnits)
        return bindStoredText(position, largeTexts->encode(text));
    return bind(position, QStringView(text));
}

Statement& Statement::bind(int position, QStringView text)
{
    return bindStoredText(position, encodeStoredText(text));
}

Statement& Statement::bindStoredText(int position, QByteArray bytes)
{
    prepareForBinding();
    // Rejected before the slot is computed, because position 0 or below would turn into a huge
    // unsigned index; checkBind() throws for SQLITE_RANGE.
    if (position < 1)
        checkBind(SQLITE_RANGE, position);
    const auto slot = static_cast<std::size_t>(position - 1);
    // The encoded bytes are kept in the slot of their position because SQLITE_STATIC lets SQLite
    // read them in place. They live until that slot is bound again or the destructor clears the
    // bindings.
    if (m_boundTexts.size() <= slot)
        m_boundTexts.resize(slot + 1);
    QByteArray& utf8 = m_boundTexts[slot];
    utf8 = std::move(bytes);
    // An empty text must still bind as '' and not as NULL, so never hand SQLite a null pointer.
    checkBind(sqlite3_bind_text64(m_handle.get(), position, utf8.isNull() ? "" : utf8.constData(),
                                  static_cast<sqlite3_uint64>(utf8.size()), SQLITE_STATIC,
                                  SQLITE_UTF8),
              position);
    return *this;
}

Statement& Statement::bind(int position, const QByteArray& blob)
{
    // Blobs are bound with SQLITE_TRANSIENT, so SQLite copies them and, unlike texts, nothing of
    // them is kept here.
    prepareForBinding();
    // A zero-length blob is still a blob, not NULL.
    const int resultCode =
        blob.isEmpty()
            ? sqlite3_bind_zeroblob(m_handle.get(), position, 0)
            : sqlite3_bind_blob64(m_handle.get(), position, blob.constData(),
                                  static_cast<sqlite3_uint64>(blob.size()), SQLITE_TRANSIENT);
    checkBind(resultCode, position);
    return *this;
}

Statement& Statement::bind(int position, const SqlValue& value)
{
    // NULL goes to the nullopt binding; each other alternative goes to the bind overload of its
    // own type.
    return std::visit(
        [this, position](const auto& alternative) -> Statement& {
            using T = std::decay_t<decltype(alternative)>;
            if constexpr (std::same_as<T, std::monostate>)
                return bind(position, std::nullopt);
            else
                return bind(position, alternative);
        },
        value);
}

bool Statement::step()
{
    // Parameters are checked only at the first step after a reset or a binding, not again for each
    // later row.
    if (!m_stepped)
        requireEveryParameterBound();
    m_stepped = true;
    const int resultCode = sqlite3_step(m_handle.get());
    if (resultCode == SQLITE_ROW)
        return true;
    if (resultCode == SQLITE_DONE)
        return false;
    // Any other result code throws through fail(), which also resets the statement.
    fail(resultCode);
}

void Statement::run()
{
    // Both paths reset, so the handle is ready for the next binding and no step is left in
    // progress.
    if (step()) {
        reset();
        throw SqlError(SQLITE_MISUSE,
                       QStringLiteral("statement returned rows; read them with step()"), sql());
    }
    reset();
}

void Statement::reset()
{
    sqlite3_reset(m_handle.get());
    m_stepped = false;
}

void Statement::fail(int resultCode) const
{
    // The code and message are read before the reset so they describe the failed step. The
    // extended code is preferred, with the step's own code used when it is 0, and SQLite's generic
    // text fills in an empty message.
    sqlite3* connection = sqlite3_db_handle(m_handle.get());
    const int extended = sqlite3_extended_errcode(connection);
    QString message = QString::fromUtf8(sqlite3_errmsg(connection));
    if (message.isEmpty())
        message = QString::fromUtf8(sqlite3_errstr(resultCode));
    sqlite3_reset(m_handle.get());
    throw SqlError(extended != 0 ? extended : resultCode, message, sql());
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_handle.get(), column) == SQLITE_NULL;
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_handle.get());
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_handle.get(), column));
}

void Statement::requireNotNull(int column) const
{
    if (isNull(column)) {
        // SQLITE_MISMATCH marks a NULL where a typed reader needs a value; the message names the
        // column by its result name.
        throw SqlError(SQLITE_MISMATCH,
                       QStringLiteral("unexpected NULL in column %1").arg(columnName(column)),
                       sql());
    }
}

// A NULL reads as 0, so only a 0 needs its type asked: every number read would otherwise cost a
// second call.
std::int64_t Statement::int64(int column) const
{
    const std::int64_t value = sqlite3_column_int64(m_handle.get(), column);
    if (value == 0)
        requireNotNull(column);
    return value;
}

// As in int64(), only a value of exactly 0.0 pays for the NULL check.
double Statement::real(int column) const
{
    const double value = sqlite3_column_double(m_handle.get(), column);
    if (value == 0.0)
        requireNotNull(column);
    return value;
}

QString Statement::text(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_handle.get(), column));
    // A NULL reads as no pointer (so does a failed allocation); a present text, empty or not,
    // never does: only then is the type asked.
    if (!data)
        requireNotNull(column);
    // The byte count is asked after the text pointer, so it measures that UTF-8 form.
    const int bytes = sqlite3_column_bytes(m_handle.get(), column);
    return decodeStoredText(QByteArrayView(data, bytes));
}

QByteArray Statement::blob(int column) const
{
    // Checked first for every blob, because an empty blob also reads as no pointer, just like
    // NULL. An empty blob therefore gives an empty QByteArray.
    requireNotNull(column);
    const void* data = sqlite3_column_blob(m_handle.get(), column);
    const int bytes = sqlite3_column_bytes(m_handle.get(), column);
    return QByteArray(static_cast<const char*>(data), bytes);
}

SqlValue Statement::value(int column) const
{
    // The typed readers called here repeat their NULL checks, which pass because the type is
    // already known; a NULL column becomes std::monostate.
    switch (sqlite3_column_type(m_handle.get(), column)) {
    case SQLITE_INTEGER:
        return int64(column);
    case SQLITE_FLOAT:
        return real(column);
    case SQLITE_TEXT:
        return text(column);
    case SQLITE_BLOB:
        return blob(column);
    default:
        return std::monostate{};
    }
}

QString Statement::sql() const
{
    return m_sql;
}

StatementCache::StatementCache(sqlite3* connection)
    : m_connection(connection)
{}

Statement StatementCache::take(const QString& sql)
{
    // Idle handles are keyed by the exact SQL text, so texts that differ only in spacing are
    // prepared separately. Several idle handles of one text let nested uses each get their own
    // handle.
    auto idle = m_idle.find(sql);
    if (idle != m_idle.end() && !idle->second.empty()) {
        detail::StatementHandle handle = std::move(idle->second.back());
        idle->second.pop_back();
        return Statement(std::move(handle), this, sql);
    }
    sqlite3_stmt* raw = nullptr;
    const void* tail = nullptr;
    // The length is in bytes, two per UTF-16 unit. SQLITE_PREPARE_PERSISTENT tells SQLite the
    // statement will be kept and reused.
    const int resultCode =
        sqlite3_prepare16_v3(m_connection, sql.utf16(), static_cast<int>(sql.size() * 2),
                             SQLITE_PREPARE_PERSISTENT, &raw, &tail);
    // Wrapped before the result is checked, so a handle returned together with an error is still
    // finalised.
    detail::StatementHandle handle(raw);
    if (resultCode != SQLITE_OK)
        throw SqlError(sqlite3_extended_errcode(m_connection),
                       QString::fromUtf8(sqlite3_errmsg(m_connection)), sql);
    // Text with no statement in it, such as only whitespace or a comment, prepares to no handle.
    if (!handle)
        throw SqlError(SQLITE_MISUSE, QStringLiteral("empty statement"), sql);
    // A second statement in the text would be silently ignored; scripts go through executeScript.
    const auto consumed =
        static_cast<const char16_t*>(tail) - reinterpret_cast<const char16_t*>(sql.utf16());
    // tail points just past the first statement, and the offset is in UTF-16 units. Example:
    // "SELECT 1; SELECT 2" leaves "SELECT 2" and throws, while "SELECT 1;  " leaves only spaces
    // and passes.
    if (!QStringView(sql).sliced(consumed).trimmed().isEmpty())
        throw SqlError(SQLITE_MISUSE, QStringLiteral("more than one statement in one prepare"),
                       sql);
    return Statement(std::move(handle), this, sql);
}

void StatementCache::giveBack(const QString& sql, detail::StatementHandle handle) noexcept
{
    try {
        // Each returned handle joins the idle ones of its text, and take() hands them out last-in,
        // first-out.
        m_idle[sql].push_back(std::move(handle));
    } catch (...) {
        // Out of memory: the statement is finalised instead of cached.
    }
}

const std::vector<int>* Statement::cachedColumnIndexes(const void* owner,
                                                       const QString& prefix) const
{
    // Linear search over the (owner, prefix) pairs stored for this statement; returns null when
    // the pair has not been stored yet.
    for (const ColumnIndexes& entry : m_columnIndexes) {
        if (entry.owner == owner && entry.prefix == prefix)
            return &entry.indexes;
    }
    return nullptr;
}

const std::vector<int>& Statement::cacheColumnIndexes(const void* owner, const QString& prefix,
                                                      std::vector<int> indexes) const
{
    // The entry is appended even from this const method, and the caller gets back the stored
    // indexes.
    m_columnIndexes.push_back({owner, prefix, std::move(indexes)});
    return m_columnIndexes.back().indexes;
}

} // namespace vellora::sql
