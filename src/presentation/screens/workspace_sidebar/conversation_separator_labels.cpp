/*
 * Builds the visible texts, screen-reader texts and object-name keys for list separators: status
 * labels with counts, priority labels, and completion-day labels in fixed English month
 * abbreviations. The day label accepts either a date or a millisecond timestamp converted in local
 * time. Keys concatenate a fixed prefix with the status or day key, so the same input always
 * yields the same key.
 */
#include "presentation/screens/workspace_sidebar/conversation_separator_labels.h"

#include "core/dialog_status.h"

#include <QDateTime>

#include <array>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora {

QString statusSeparatorLabel(const QString& status)
{
    return DialogStatus::displayLabel(status);
}

QString separatorCountText(int count)
{
    // A count of 3 gives "(3)". Negative counts are formatted as given, for example "(-1)".
    return u'(' + QString::number(count) + u')';
}

QString statusSeparatorText(const QString& status, int count)
{
    return statusSeparatorLabel(status) + u' ' + separatorCountText(count);
}

QString prioritySeparatorLabel(int priority)
{
    return u"Priority "_s + QString::number(priority);
}

QString doneDaySeparatorLabel(const QDate& date)
{
    // Fixed English names: the list's labels do not follow the system's locale.
    static constexpr std::array<QStringView, 12> months{u"Jan", u"Feb", u"Mar", u"Apr",
                                                        u"May", u"Jun", u"Jul", u"Aug",
                                                        u"Sep", u"Oct", u"Nov", u"Dec"};
    // Checked before indexing: an invalid date would otherwise feed a bad month into months.
    if (!date.isValid())
        throw std::invalid_argument("a completion day needs a valid date");
    // Month 1 maps to months[0]. The day is printed without padding, followed by a comma and the
    // full year.
    return months[size_t(date.month() - 1)].toString() + u' ' + QString::number(date.day()) +
           u", "_s + QString::number(date.year());
}

QString doneDaySeparatorLabelOf(qint64 timeMs)
{
    // The timestamp is interpreted in the local time zone, so the same instant can fall on
    // different days on different machines.
    return doneDaySeparatorLabel(QDateTime::fromMSecsSinceEpoch(timeMs, Qt::LocalTime).date());
}

QString doneDaySeparatorText(const QString& label, int count)
{
    return label + u' ' + separatorCountText(count);
}

QString statusSeparatorKey(const QString& status)
{
    // Each key family uses a distinct prefix, so a status key cannot collide with its count or
    // icon key.
    return u"conversation-status-separator-"_s + status;
}

QString statusSeparatorCountKey(const QString& status)
{
    return u"conversation-status-separator-count-"_s + status;
}

QString statusSeparatorIconKey(const QString& status)
{
    return u"conversation-status-separator-icon-"_s + status;
}

QString doneDaySeparatorKey(const QString& dayKey)
{
    return u"conversation-done-day-separator-"_s + dayKey;
}

QString doneDaySeparatorIconKey(const QString& dayKey)
{
    return u"conversation-done-day-separator-icon-"_s + dayKey;
}

} // namespace vellora
