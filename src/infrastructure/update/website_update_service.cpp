/*
 * Checks the website release feed. checkForUpdates sends one request for the JSON feed and, on
 * m_context, evaluateFeedResponse decodes the body by its charset, requires a success status, a
 * parseable latestVersion and a non-empty installer file for this platform, then compares that
 * version with the running one. Every failure, from a throwing send to an unusable answer, becomes
 * checkFailed; startUpdate runs the same check and prepare is ready at once.
 */
#include "website_update_service.h"

#include "release_version.h"

#include "core/utils/future_watch.h"
#include "infrastructure/network/http_client.h"

#include <QStringDecoder>

#include <nlohmann/json.hpp>

namespace vellora {

namespace {

QFuture<UpdateCheckResult> readyUpdateResult(UpdateCheckResult result)
{
    return QtFuture::makeReadyFuture(std::move(result));
}

// The charset parameter of a Content-Type value, lower-cased; empty when none is named.
QByteArray contentTypeCharset(const QByteArray& contentType)
{
    // Part 0 is the media type, so the search starts at 1: "application/json; Charset=\"UTF-8\""
    // gives "utf-8".
    const QList<QByteArray> parts = contentType.split(';');
    for (qsizetype index = 1; index < parts.size(); ++index) {
        const QByteArray part = parts[index].trimmed();
        const qsizetype equals = part.indexOf('=');
        if (equals > 0 && part.left(equals).trimmed().toLower() == "charset") {
            QByteArray value = part.mid(equals + 1).trimmed();
            // Quotes are stripped only in pairs; a lone quote stays and then fails as an unknown
            // charset.
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            return value.toLower();
        }
    }
    return {};
}

// The body as text by the charset its type names: UTF-8 for JSON without one, else Latin-1.
// Nothing when the charset is unknown or the bytes are invalid in it.
std::optional<QString> decodedFeedBody(const HttpResponse& response)
{
    const QByteArray contentType = response.header("Content-Type").value_or(QByteArray());
    QByteArray charset = contentTypeCharset(contentType);
    if (charset.isEmpty()) {
        const QByteArray mediaType = contentType.split(';').first().trimmed().toLower();
        // A missing Content-Type splits to one empty part, so it falls to Latin-1 like any
        // non-JSON type.
        charset = mediaType == "application/json" ? QByteArray("utf-8") : QByteArray("latin1");
    }
    QStringDecoder decoder(charset.constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(response.body);
    // Invalid bytes reject the whole body instead of leaving replacement characters in it.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool hasInstallerFile(const nlohmann::json& files, const QString& suffix)
{
    if (!files.is_array())
        return false;
    // Malformed entries are skipped rather than failing the feed; one good entry is enough.
    for (const nlohmann::json& file : files) {
        if (!file.is_object())
            continue;
        const auto name = file.find("name");
        const auto size = file.find("sizeBytes");
        if (name == file.end() || !name->is_string() || size == file.end() || !size->is_number())
            continue;
        // The suffix test is case-sensitive and a size of 0 or below does not count:
        // {"name":"app-2.1.0.AppImage","sizeBytes":1} qualifies on linux.
        if (QString::fromStdString(name->get<std::string>()).endsWith(suffix) &&
            size->get<double>() > 0)
            return true;
    }
    return false;
}

} // namespace

WebsiteUpdateService::WebsiteUpdateService(WebsiteUpdateConfiguration configuration,
                                           HttpClient& http,
                                           std::chrono::milliseconds requestTimeout)
    : m_configuration(std::move(configuration))
    , m_http(http)
    , m_requestTimeout(requestTimeout)
{}

QFuture<UpdateCheckResult> WebsiteUpdateService::checkForUpdates(bool)
{
    // A service that is not ready answers at once with its status's outcome and sends nothing.
    if (status() != UpdateServiceStatus::ready || !m_configuration.feedUri())
        return readyUpdateResult({outcomeForStatus(status()), std::nullopt});

    HttpRequest request;
    request.url = *m_configuration.feedUri();
    request.headers = {{"Accept", "application/json"}};
    request.timeout = m_requestTimeout;
    QFuture<HttpResponse> response;
    try {
        // A send that throws fails the check without a future to wait on.
        response = m_http.send(request);
    } catch (const std::exception&) {
        return readyUpdateResult({UpdateCheckOutcome::checkFailed, std::nullopt});
    }
    // The client aborts the request on every end, the time limit included.
    return continueOn(&m_context, response, [this](const QFuture<HttpResponse>& received) {
        try {
            // No answer and any exception both fall through to checkFailed.
            if (const std::optional<HttpResponse> answer = resultOf(received))
                return evaluateFeedResponse(m_configuration, *answer);
        } catch (...) {
            // A failed request is a failed check, as a cancelled one is.
        }
        return UpdateCheckResult{UpdateCheckOutcome::checkFailed, std::nullopt};
    });
}

QFuture<UpdateCheckResult> WebsiteUpdateService::startUpdate(bool)
{
    return checkForUpdates(true);
}

QFuture<void> WebsiteUpdateService::prepare()
{
    return QtFuture::makeReadyFuture();
}

UpdateCheckResult WebsiteUpdateService::evaluate(const HttpResponse& response) const
{
    return evaluateFeedResponse(m_configuration, response);
}

UpdateCheckResult
WebsiteUpdateService::evaluateFeedResponse(const WebsiteUpdateConfiguration& configuration,
                                           const HttpResponse& response)
{
    const UpdateCheckResult failed{UpdateCheckOutcome::checkFailed, std::nullopt};
    // Any status but 200, 204 included, fails the check.
    if (response.statusCode != 200)
        return failed;
    const std::optional<QString> text = decodedFeedBody(response);
    if (!text)
        return failed;
    // With exceptions off, bad JSON yields a discarded value instead of throwing; a top-level
    // array is rejected too.
    const nlohmann::json document = nlohmann::json::parse(text->toStdString(), nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return failed;

    const auto status = document.find("status");
    if (status == document.end() || !status->is_string() || status->get<std::string>() != "success")
        return failed;
    const auto latest = document.find("latestVersion");
    if (latest == document.end() || !latest->is_string())
        return failed;
    const std::optional<ReleaseVersion> offered =
        ReleaseVersion::tryParse(QString::fromStdString(latest->get<std::string>()));
    if (!offered)
        return failed;
    const auto files = document.find("files");
    // The installer is required before versions are compared, so a feed lacking one fails even
    // when it offers nothing newer.
    if (files == document.end() ||
        !hasInstallerFile(*files, updateInstallerSuffix(configuration.platform())))
        return failed;

    const std::optional<ReleaseVersion> running =
        ReleaseVersion::tryParse(configuration.runningVersion());
    // The constructor already marks an unparseable running version invalid, but this static
    // function can be called with any configuration.
    if (!running)
        return failed;
    // The build number counts: 2.1.0+8 against a running 2.1.0+7 is an update, an equal or older
    // offer is up to date.
    if (offered->compareTo(*running) <= 0)
        return {UpdateCheckOutcome::upToDate, std::nullopt};
    // The offer carries the normalised version, so "2.01.0+8" is offered as "2.1.0+8", and an
    // empty address when no download page was derived.
    return {UpdateCheckOutcome::updateAvailable,
            UpdateOffer{offered->toString(), configuration.downloadUri().value_or(QUrl())}};
}

} // namespace vellora
