#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <chrono>
#include <concepts>
#include <cstdint>
#include <exception>
#include <optional>
#include <ranges>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vellora {

class LogValue;

// Log details: text keys with values, kept in the caller's order.
using LogDetails = std::vector<std::pair<QString, LogValue>>;

namespace logging_detail {
template<typename T>
concept NamedEnum = std::is_enum_v<T> && requires(T value)
{
    {
        toStorageName(value)
        } -> std::convertible_to<QString>;
};
template<typename T>
concept TextLike =
    std::convertible_to<T, QString> || std::same_as<std::remove_cvref_t<T>, QStringView>;
template<typename R>
concept KeyedRange = std::ranges::input_range<R> && requires
{
    typename std::remove_cvref_t<R>::key_type;
    typename std::remove_cvref_t<R>::mapped_type;
};
} // namespace logging_detail

// A value given to the logger as a detail or as the error. Each kind of value is turned into
// its loggable form when the value is made, so an entry shows the values as they were at the
// logging call: numbers and booleans stay, enumerations become their name, dates, URLs and
// durations their text form, collections lists and maps objects with text keys.
class LogValue
{
public:
    enum class Kind
    {
        null,
        boolean,
        integer,
        unsignedInteger,
        floating,
        text,     // caller text; cut to 400 units by sanitising
        textForm, // a text form made here (names, dates, URLs, errors); never cut
        list,
        map,
    };

    LogValue() = default;
    LogValue(std::nullptr_t) {}
    LogValue(bool value);
    template<std::integral T>
    requires(!std::same_as<T, bool>) LogValue(T value);
    LogValue(double value);
    LogValue(float value)
        : LogValue(static_cast<double>(value))
    {}
    LogValue(const QString& text);
    LogValue(QStringView text)
        : LogValue(text.toString())
    {}
    LogValue(const char* text)
        : LogValue(QString::fromUtf8(text))
    {}
    LogValue(const char16_t* text)
        : LogValue(QStringView(text).toString())
    {}
    LogValue(const QDateTime& dateTime);
    LogValue(const QUrl& url);
    LogValue(const std::exception& error);
    template<logging_detail::NamedEnum E>
    LogValue(E value)
        : LogValue(Kind::textForm, QString(toStorageName(value)))
    {}
    template<typename Rep, typename Period>
    LogValue(std::chrono::duration<Rep, Period> duration)
        : LogValue(Kind::textForm,
                   durationText(std::chrono::duration_cast<std::chrono::microseconds>(duration)))
    {}
    template<typename T>
    LogValue(const std::optional<T>& value)
    {
        if (value)
            *this = LogValue(*value);
    }
    LogValue(LogDetails map);
    LogValue(std::vector<LogValue> list);
    template<std::ranges::input_range R>
    requires(!logging_detail::TextLike<R> && !logging_detail::KeyedRange<R> &&
             std::constructible_from<LogValue, std::ranges::range_reference_t<const R>>)
        LogValue(const R& range);
    template<logging_detail::KeyedRange R>
    LogValue(const R& map);

    // A value shown by the given text form, never cut (for types the logger does not know).
    static LogValue fromTextForm(const QString& text) { return LogValue(Kind::textForm, text); }

    Kind kind() const { return m_kind; }
    // The value with every caller text longer than 400 units cut to 400 units and "...".
    LogValue sanitized() const;
    // Texts as themselves, other scalars as in JSON, lists and maps as compact JSON.
    QString toText() const;
    nlohmann::ordered_json toJson() const;

private:
    LogValue(Kind kind, QString text);
    static QString durationText(std::chrono::microseconds duration);

    Kind m_kind = Kind::null;
    bool m_bool = false;
    std::int64_t m_int = 0;
    std::uint64_t m_uint = 0;
    double m_double = 0;
    QString m_text;
    std::vector<LogValue> m_list;
    std::vector<std::pair<QString, LogValue>> m_map;
};

// Compact JSON of the details: no added white space, keys in order, non-ASCII as itself.
QString detailsToJson(const LogDetails& details);

template<std::integral T>
requires(!std::same_as<T, bool>) LogValue::LogValue(T value)
{
    if constexpr (std::is_signed_v<T>) {
        m_kind = Kind::integer;
        m_int = value;
    } else {
        m_kind = Kind::unsignedInteger;
        m_uint = value;
    }
}

template<std::ranges::input_range R>
requires(!logging_detail::TextLike<R> && !logging_detail::KeyedRange<R> &&
         std::constructible_from<LogValue, std::ranges::range_reference_t<const R>>)
    LogValue::LogValue(const R& range)
    : m_kind(Kind::list)
{
    for (const auto& element : range)
        m_list.emplace_back(element);
}

template<logging_detail::KeyedRange R>
LogValue::LogValue(const R& map)
    : m_kind(Kind::map)
{
    const auto keyText = [](const auto& key) {
        if constexpr (std::same_as<std::remove_cvref_t<decltype(key)>, QString>)
            return key;
        else
            return LogValue(key).toText();
    };
    if constexpr (requires { map.begin().key(); }) {
        for (auto it = map.begin(); it != map.end(); ++it)
            m_map.emplace_back(keyText(it.key()), LogValue(it.value()));
    } else {
        for (const auto& [key, value] : map)
            m_map.emplace_back(keyText(key), LogValue(value));
    }
}

// The logged form of an error caught as an exception_ptr.
LogValue errorLogValue(std::exception_ptr error);

} // namespace vellora
