/*
 * Picks the platform word sent to the account service and the label a person reads for each
 * target, and rewrites a device name reported by the service to use the label.
 */
#include "core/device_platform_naming.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace vellora {

DevicePlatformNaming devicePlatformNaming(TargetPlatform platform)
{
    // The account service takes one platform word from every desktop build.
    const QString wireName = QStringLiteral("WINDOWS");
    switch (platform) {
    case TargetPlatform::windows:
        return {wireName, QStringLiteral("Windows")};
    case TargetPlatform::macOS:
        return {wireName, QStringLiteral("macOS")};
    case TargetPlatform::iOS:
        return {wireName, QStringLiteral("iOS")};
    case TargetPlatform::android:
        return {wireName, QStringLiteral("Android")};
    case TargetPlatform::linuxDesktop:
        break;
    }
    // Linux and any undeclared value share this label.
    return {wireName, QStringLiteral("Linux")};
}

QString ownDeviceDisplayName(const QString& serviceName, const DevicePlatformNaming& naming)
{
    // When there is no wire word, or the label equals it ignoring case, there is nothing to
    // replace.
    if (naming.wireName.isEmpty() ||
        naming.label.compare(naming.wireName, Qt::CaseInsensitive) == 0)
        return serviceName;
    // Escaping matches the wire name literally. Unicode-aware word boundaries leave longer words
    // that contain it untouched, and matching ignores case, so "Windows" matches "WINDOWS".
    const QRegularExpression wireWord(
        u"\\b"_s + QRegularExpression::escape(naming.wireName) + u"\\b"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // Every match is replaced in a copy, since serviceName is const.
    return QString(serviceName).replace(wireWord, naming.label);
}

} // namespace vellora
