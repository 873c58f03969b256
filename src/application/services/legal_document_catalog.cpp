/*
 * Reads each legal text bundled as a Qt resource once, hashes texts with SHA-256 over their UTF-8
 * bytes, and builds the acceptance payload from the fixed versions, those hashes, the platform
 * word and a caller-given locale. It also derives the system locale tag sent with that payload.
 */
#include "legal_document_catalog.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocale>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

QString resourceText(const QString& path)
{
    QFile file(path);
    // A document that cannot be opened throws instead of yielding empty text, so no hash of an
    // empty document is ever produced.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("A legal document is missing from the program.");
    return QString::fromUtf8(file.readAll());
}

} // namespace

const QString& LegalDocumentCatalog::termsText()
{
    // Read on the first call only; if that read throws, the static stays uninitialised and the
    // next call tries again.
    static const QString text = resourceText(u":/legal/terms_of_use.txt"_s);
    return text;
}

const QString& LegalDocumentCatalog::privacyText()
{
    static const QString text = resourceText(u":/legal/privacy_policy.txt"_s);
    return text;
}

QString LegalDocumentCatalog::sha256Hex(const QString& text)
{
    // The hex digits are ASCII, so the Latin-1 conversion keeps them exactly.
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

LegalAcceptancePayload LegalDocumentCatalog::acceptancePayload(const std::optional<QString>& locale)
{
    // The texts are cached, but their hashes are computed again on each call.
    return {
        .termsVersion = termsVersion,
        .privacyVersion = privacyVersion,
        .termsDocumentHash = sha256Hex(termsText()),
        .privacyDocumentHash = sha256Hex(privacyText()),
        .acceptanceTextHash = sha256Hex(acceptanceSentence),
        .appVersion = std::nullopt,
        .platform = platform,
        .locale = locale,
    };
}

std::optional<QString> systemLocaleTag()
{
    const QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        return std::nullopt;
    // For example, English in the United States gives "en" + "-" + "US", which is "en-US".
    return QLocale::languageToCode(locale.language()) + u'-' +
           QLocale::territoryToCode(locale.territory());
}

} // namespace vellora
