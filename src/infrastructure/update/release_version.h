#pragma once

#include <QString>

#include <compare>
#include <optional>

namespace vellora {

// A release version "major.minor.patch+build"; the build number takes part in the ordering.
class ReleaseVersion
{
public:
    // Nothing unless the trimmed text is four runs of ASCII digits as "1.2.3+4", each fitting
    // a signed 64-bit integer.
    static std::optional<ReleaseVersion> tryParse(const QString& text);

    // Negative, zero or positive as this version is older, equal or newer.
    int compareTo(const ReleaseVersion& other) const;
    // The normalised form: "02.1.0+07" reads back as "2.1.0+7".
    QString toString() const;

    auto operator<=>(const ReleaseVersion&) const = default;

private:
    qint64 m_major = 0;
    qint64 m_minor = 0;
    qint64 m_patch = 0;
    qint64 m_build = 0;
};

} // namespace vellora
