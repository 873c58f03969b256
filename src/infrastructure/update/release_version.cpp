/*
 * Parses "major.minor.patch+build" text into four 64-bit integers, orders versions through the
 * defaulted member-wise comparison, and prints the normalised form.
 */
#include "release_version.h"

#include <QRegularExpression>

namespace vellora {

std::optional<ReleaseVersion> ReleaseVersion::tryParse(const QString& text)
{
    // [0-9], not \d: other scripts' digits are no version.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("([0-9]+)\\.([0-9]+)\\.([0-9]+)\\+([0-9]+)")));
    // Trimming first lets " 1.2.3+4 " parse; the anchored pattern rejects any other text before or
    // after.
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    qint64 parts[4];
    for (int index = 0; index < 4; ++index) {
        bool ok = false;
        parts[index] = match.capturedView(index + 1).toLongLong(&ok);
        // The pattern allows any number of digits, so a 20-digit part matches but overflows;
        // toLongLong then fails and the whole text is rejected.
        if (!ok)
            return std::nullopt;
    }
    ReleaseVersion version;
    version.m_major = parts[0];
    version.m_minor = parts[1];
    version.m_patch = parts[2];
    version.m_build = parts[3];
    return version;
}

int ReleaseVersion::compareTo(const ReleaseVersion& other) const
{
    // The members compare in declaration order, so the build number decides only when major, minor
    // and patch are equal.
    const auto order = *this <=> other;
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

QString ReleaseVersion::toString() const
{
    return QStringLiteral("%1.%2.%3+%4").arg(m_major).arg(m_minor).arg(m_patch).arg(m_build);
}

} // namespace vellora
