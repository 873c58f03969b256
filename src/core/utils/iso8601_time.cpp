/*
 * Parses ISO-8601 text into microsecond UTC instants and formats instants back. parseIso8601
 * matches one regex, builds a QDateTime from the date, the whole-second time and the zone
 * captures, then adds the fraction as microseconds. formatIso8601Utc splits an instant into
 * milliseconds for QDateTime and an optional sub-millisecond tail.
 */
#include "iso8601_time.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

const QRegularExpression& iso8601Pattern()
{
    // Groups 1–3 are the date, 4–6 the time, 7 the fraction and 8 the zone, which can only follow
    // a time; a group that did not match captures empty text, which toInt reads as 0.
    static const QRegularExpression pattern(
        uR"(^(\d{4})-?(\d{2})-?(\d{2}))"
        uR"((?:[T ](\d{2})(?::?(\d{2})(?::?(\d{2})(?:[.,](\d+))?)?)?)"
        uR"((Z|[+-]\d{2}(?::?\d{2})?)?)?$)"_s);
    return pattern;
}

// Digits after the decimal sign as microseconds; digits past the sixth are dropped.
qint64 fractionMicros(const QString& digits)
{
    // "5" is padded to "500000" and "1234567" cut to "123456".
    return digits.left(6).leftJustified(6, u'0').toLongLong();
}

// Seconds east of UTC, or none for a zone-less time.
std::optional<int> offsetSeconds(const QString& zone)
{
    if (zone.isEmpty())
        return std::nullopt;
    if (zone == u"Z")
        return 0;
    const int sign = zone.front() == u'-' ? -1 : 1;
    // "+05:30" leaves "0530": 5 hours and 30 minutes, 19800; "-08" gives -28800.
    const QString digits = zone.mid(1).remove(u':');
    const int hours = digits.left(2).toInt();
    const int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
    return sign * (hours * 3600 + minutes * 60);
}

} // namespace

std::optional<UtcTime> parseIso8601(const QString& text)
{
    const QRegularExpressionMatch match = iso8601Pattern().match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(),
                     match.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const std::optional<int> offset = offsetSeconds(match.captured(8));
    const QDateTime dateTime = offset ? QDateTime(date, time, Qt::OffsetFromUTC, *offset)
                                      : QDateTime(date, time, Qt::LocalTime);
    if (!dateTime.isValid())
        return std::nullopt;
    // The QTime holds whole seconds only, so the epoch milliseconds carry no fraction; the
    // fraction digits are added here in microseconds.
    const qint64 micros = dateTime.toMSecsSinceEpoch() * 1000 + fractionMicros(match.captured(7));
    return UtcTime(std::chrono::microseconds(micros));
}

QString formatIso8601Utc(UtcTime time)
{
    const qint64 micros = time.time_since_epoch().count();
    // Rounds toward negative infinity so the remainder is never negative: -1500 µs gives -2 ms and
    // 500, written "1969-12-31T23:59:59.998500Z".
    const qint64 millis = micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
    const qint64 subMillisecond = micros - millis * 1000;
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(millis, QTimeZone::utc());
    QString text = utc.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
    if (subMillisecond != 0)
        text += QString::number(subMillisecond).rightJustified(3, u'0');
    return text + u'Z';
}

} // namespace vellora
