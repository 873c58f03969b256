/*
 * Holds one log value as a kind tag with the matching payload field set. It converts the value to
 * ordered JSON for output and cuts long caller text when sanitised. Lists and maps recurse element
 * by element through sanitized and toJson. Details and compound values are dumped as compact JSON,
 * with invalid UTF-8 replaced rather than thrown on.
 */
#include "core/logging/log_value.h"

#include "core/utils/zero_padded.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

constexpr qsizetype maxDetailTextLength = 400;

// Indent -1 gives output without added white space, and ensure_ascii false keeps non-ASCII
// characters as themselves.
std::string jsonText(const nlohmann::ordered_json& json)
{
    // Replace rather than throw: a cut may leave half a surrogate pair behind.
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

nlohmann::ordered_json mapToJson(const LogDetails& map)
{
    auto object = nlohmann::ordered_json::object();
    // Assigning by key means a repeated key keeps the position of its first occurrence and the
    // value of its last.
    for (const auto& [key, value] : map)
        object[key.toStdString()] = value.toJson();
    return object;
}

} // namespace

LogValue::LogValue(bool value)
    : m_kind(Kind::boolean)
    , m_bool(value)
{}

LogValue::LogValue(double value)
    : m_kind(Kind::floating)
    , m_double(value)
{}

LogValue::LogValue(const QString& text)
    : LogValue(Kind::text, text)
{}

LogValue::LogValue(const QDateTime& dateTime)
    : LogValue(Kind::textForm, dateTime.toString(Qt::ISODateWithMs))
{}

LogValue::LogValue(const QUrl& url)
    : LogValue(Kind::textForm, url.toString())
{}

LogValue::LogValue(const std::exception& error)
    : LogValue(Kind::textForm, QString::fromUtf8(error.what()))
{}

LogValue::LogValue(LogDetails map)
    : m_kind(Kind::map)
    , m_map(std::move(map))
{}

LogValue::LogValue(std::vector<LogValue> list)
    : m_kind(Kind::list)
    , m_list(std::move(list))
{}

LogValue::LogValue(Kind kind, QString text)
    : m_kind(kind)
    , m_text(std::move(text))
{}

QString LogValue::durationText(std::chrono::microseconds duration)
{
    // Hours:minutes:seconds.microseconds, the hours unbounded.
    const auto count = duration.count();
    // Negating in unsigned arithmetic gives the magnitude even for the lowest int64 value, whose
    // signed negation would overflow.
    const std::uint64_t magnitude =
        count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
    const std::uint64_t micros = magnitude % 1'000'000;
    const std::uint64_t totalSeconds = magnitude / 1'000'000;
    // For example, -3 723 500 000 µs is 3723 s and 500 000 µs, printed "-1:02:03.500000".
    return (count < 0 ? u"-"_s : QString()) + QString::number(totalSeconds / 3600) + u':' +
           zeroPadded(qint64(totalSeconds / 60 % 60), 2) + u':' +
           zeroPadded(qint64(totalSeconds % 60), 2) + u'.' + zeroPadded(qint64(micros), 6);
}

LogValue LogValue::sanitized() const
{
    switch (m_kind) {
    case Kind::text:
        // For example, a 401-unit text becomes its first 400 units plus "...". textForm values,
        // error messages included, are returned unchanged.
        if (m_text.size() > maxDetailTextLength)
            return LogValue(Kind::text, m_text.left(maxDetailTextLength) + u"..."_s);
        return *this;
    case Kind::list: {
        std::vector<LogValue> list;
        list.reserve(m_list.size());
        for (const LogValue& element : m_list)
            list.push_back(element.sanitized());
        return LogValue(std::move(list));
    }
    case Kind::map: {
        LogDetails map;
        map.reserve(m_map.size());
        for (const auto& [key, value] : m_map)
            map.emplace_back(key, value.sanitized());
        return LogValue(std::move(map));
    }
    default:
        return *this;
    }
}

QString LogValue::toText() const
{
    // Text kinds come back unquoted; every other kind goes through JSON, so text inside a list or
    // map is quoted.
    if (m_kind == Kind::text || m_kind == Kind::textForm)
        return m_text;
    return QString::fromStdString(jsonText(toJson()));
}

nlohmann::ordered_json LogValue::toJson() const
{
    switch (m_kind) {
    case Kind::null:
        return nullptr;
    case Kind::boolean:
        return m_bool;
    case Kind::integer:
        return m_int;
    case Kind::unsignedInteger:
        return m_uint;
    case Kind::floating:
        return m_double;
    case Kind::text:
    case Kind::textForm:
        return m_text.toStdString();
    case Kind::list: {
        auto array = nlohmann::ordered_json::array();
        for (const LogValue& element : m_list)
            array.push_back(element.toJson());
        return array;
    }
    case Kind::map:
        return mapToJson(m_map);
    }
    // Reached only for a kind value outside the enumerators.
    return nullptr;
}

QString detailsToJson(const LogDetails& details)
{
    return QString::fromStdString(jsonText(mapToJson(details)));
}

LogValue errorLogValue(std::exception_ptr error)
{
    // A null pointer and an exception not derived from std::exception both log as "unknown error".
    if (!error)
        return LogValue::fromTextForm(QStringLiteral("unknown error"));
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return LogValue(exception);
    } catch (...) {
        return LogValue::fromTextForm(QStringLiteral("unknown error"));
    }
}

} // namespace vellora
