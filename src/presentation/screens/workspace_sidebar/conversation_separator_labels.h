#pragma once

#include <QDate>
#include <QString>

namespace vellora {

// The texts and keys of the task list's separators.

// "Executing"; other statuses split at underscores and white space, each word capitalised.
QString statusSeparatorLabel(const QString& status);
// "(3)".
QString separatorCountText(int count);
// "Executing (3)": what a screen reader says for a status separator.
QString statusSeparatorText(const QString& status, int count);
// "Priority 3".
QString prioritySeparatorLabel(int priority);
// "Jan 5, 2025": the English month abbreviation, the day without a leading zero, the year.
QString doneDaySeparatorLabel(const QDate& date);
// The label of the local calendar day of a time.
QString doneDaySeparatorLabelOf(qint64 timeMs);
// "Jan 5, 2025 (2)".
QString doneDaySeparatorText(const QString& label, int count);

QString statusSeparatorKey(const QString& status);
QString statusSeparatorCountKey(const QString& status);
QString statusSeparatorIconKey(const QString& status);
QString doneDaySeparatorKey(const QString& dayKey);
QString doneDaySeparatorIconKey(const QString& dayKey);

} // namespace vellora
