/*
 * Implements the update seams over the real system: environment lookup, file checks through
 * QFileInfo and a probe file, child processes through QProcess, and a remote check of a zsync
 * release over HTTP. IoLinuxAppImageUpdateProcess turns QProcess signals into the Callbacks of the
 * process interface. On exit it reports leftover output first, then both stream closures, then the
 * exit itself. The remote probe chains its HTTP requests as continuations on its own context
 * object and folds failures and cancellation into unavailable results. It then drops the probe's
 * own client once the chain has finished.
 */
#include "io_linux_appimage_update_seams.h"

#include "core/utils/future_watch.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <stdexcept>

namespace vellora {

namespace {

// A request of a probe that ended without an answer.
class ProbeCancelled final : public std::exception
{
public:
    const char* what() const noexcept override { return "probe cancelled"; }
};

// The answer of a finished request; throws what it failed with, or ProbeCancelled.
HttpResponse responseOf(const QFuture<HttpResponse>& sent)
{
    // An empty optional means the request ended without an answer. It becomes ProbeCancelled,
    // which the probe's last step turns into a "probe cancelled" result.
    std::optional<HttpResponse> response = resultOf(sent);
    if (!response)
        throw ProbeCancelled();
    return std::move(*response);
}

class IoLinuxAppImageUpdateProcess final : public LinuxAppImageUpdateProcess
{
public:
    IoLinuxAppImageUpdateProcess(const QString& executable, const QStringList& arguments,
                                 const QString& workingDirectory)
    {
        m_process.setProgram(executable);
        m_process.setArguments(arguments);
        m_process.setWorkingDirectory(workingDirectory);
        // ReadOnly means nothing is written to the child's standard input. waitForStarted blocks
        // until the launch succeeds or fails, so a program that cannot start throws here, before
        // any signal is connected.
        m_process.start(QIODevice::ReadOnly);
        if (!m_process.waitForStarted())
            throw std::runtime_error(m_process.errorString().toStdString());
        // These handlers run with m_process as their context, so they go away with it. Each one
        // reads everything that is buffered and forwards it.
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] {
            forward(ProcessStream::standardOutput, m_process.readAllStandardOutput());
        });
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process, [this] {
            forward(ProcessStream::standardError, m_process.readAllStandardError());
        });
        QObject::connect(
            &m_process, &QProcess::finished, &m_process,
            [this](int exitCode, QProcess::ExitStatus status) {
                // Output still buffered at exit is read first. Both streams are then reported
                // closed before the exit, so a waiter that starts draining on exit already finds
                // both streams closed and ends at once.
                forward(ProcessStream::standardOutput, m_process.readAllStandardOutput());
                forward(ProcessStream::standardError, m_process.readAllStandardError());
                if (m_callbacks.outputClosed) {
                    m_callbacks.outputClosed(ProcessStream::standardOutput);
                    m_callbacks.outputClosed(ProcessStream::standardError);
                }
                // A process that did not exit normally, such as a crash, is reported with no exit
                // code, because QProcess's code only holds for a normal exit.
                if (m_callbacks.exited)
                    m_callbacks.exited(status == QProcess::NormalExit ? std::optional<int>(exitCode)
                                                                      : std::nullopt);
            });
    }

    ~IoLinuxAppImageUpdateProcess() override
    {
        // Disconnecting first keeps the kill below, and the finished signal it may raise, from
        // reaching the callbacks.
        QObject::disconnect(&m_process, nullptr, nullptr, nullptr);
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            // Waits at most one second for the killed child to end.
            m_process.waitForFinished(1000);
        }
    }

    void setCallbacks(Callbacks callbacks) override { m_callbacks = std::move(callbacks); }

    bool kill() override
    {
        // Returns false when there is no running process to signal, and the waiter records that as
        // not killed.
        if (m_process.state() == QProcess::NotRunning)
            return false;
        m_process.kill();
        return true;
    }

private:
    void forward(ProcessStream stream, const QByteArray& bytes)
    {
        // Empty reads are not reported; they happen when the finished handler drains streams that
        // were already read.
        if (!bytes.isEmpty() && m_callbacks.output)
            m_callbacks.output(stream, bytes);
    }

    QProcess m_process;
    Callbacks m_callbacks;
};

bool isRedirectOrSuccess(int status)
{
    // Treats 2xx and 3xx as success. For example, 200, 206 and 302 pass, while 404 and 500 fail.
    return status >= 200 && status <= 399;
}

bool isHttps(const QUrl& uri)
{
    // Needs a valid URL with the https scheme and a non-empty host, so an address with an empty
    // host fails even if its scheme is https.
    return uri.isValid() && uri.scheme() == QLatin1String("https") && !uri.host().isEmpty();
}

} // namespace

QString PlatformLinuxAppImageRuntimeEnvironment::value(const QString& name) const
{
    // Reads the process environment again on each call; an unset variable gives an empty string.
    return QProcessEnvironment::systemEnvironment().value(name);
}

bool IoLinuxAppImageUpdateFileSystem::fileExists(const QString& path) const
{
    return QFileInfo::exists(path);
}

bool IoLinuxAppImageUpdateFileSystem::isExecutable(const QString& path) const
{
    // A directory, or a file with no execute bit for owner, group or others, fails. QFileInfo
    // follows symlinks to their target.
    const QFileInfo info(path);
    return info.isFile() &&
           (info.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther)) != 0;
}

bool IoLinuxAppImageUpdateFileSystem::isDirectoryWritable(const QString& path) const
{
    // Anything other than an existing directory counts as not writable.
    if (!QFileInfo(path).isDir())
        return false;
    // The name carries the process id and a timestamp. If a file of that name already exists,
    // NewOnly makes the open fail and the directory is reported not writable.
    const QString probePath =
        QDir(path).filePath(QStringLiteral(".vellora_update_probe_%1_%2")
                                .arg(QCoreApplication::applicationPid())
                                .arg(QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000));
    QFile probe(probePath);
    // NewOnly is O_CREAT|O_EXCL: an existing file or link of that name fails the test instead of
    // being written through.
    const bool written = probe.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
                         probe.write("ok") == 2 && probe.flush();
    // isOpen shows whether the file was created even when the write or flush failed, so a partly
    // written probe file is still removed.
    const bool created = probe.isOpen();
    probe.close();
    const bool synced = written; // flushed above; closing writes the rest
    if (created)
        QFile::remove(probePath);
    return written && synced;
}

std::unique_ptr<LinuxAppImageUpdateProcess>
IoLinuxAppImageUpdateProcessLauncher::start(const QString& executable, const QStringList& arguments,
                                            const QString& workingDirectory)
{
    // The constructor throws std::runtime_error when the program does not start, and the error
    // passes out of start unchanged.
    return std::make_unique<IoLinuxAppImageUpdateProcess>(executable, arguments, workingDirectory);
}

void IoLinuxAppImageUpdateProcessLauncher::startDetached(const QString& executable,
                                                         const QStringList& arguments,
                                                         const QString& workingDirectory)
{
    // QProcess::startDetached returns false when the program cannot be started. Nothing keeps
    // track of the child after that.
    if (!QProcess::startDetached(executable, arguments, workingDirectory))
        throw std::runtime_error("could not start " + executable.toStdString());
}

IoLinuxAppImageUpdateRemoteProbe::IoLinuxAppImageUpdateRemoteProbe(HttpClientFactory makeClient)
    : m_makeClient(std::move(makeClient))
{}

std::optional<QUrl> IoLinuxAppImageUpdateRemoteProbe::zsyncTarget(const QString& document,
                                                                  const QUrl& zsyncUri)
{
    for (const QString& line : document.split(u'\n')) {
        const qsizetype colon = line.indexOf(u':');
        // colon < 1 skips lines with no colon or with a colon in first place. The key is trimmed
        // and compared case-insensitively, so "URL: x" and " url :x" both match.
        if (colon < 1 || line.left(colon).trimmed().toLower() != QLatin1String("url"))
            continue;
        const QString value = line.mid(colon + 1).trimmed();
        // The first URL line decides. An empty or invalid value ends the search instead of trying
        // a later URL line.
        if (value.isEmpty())
            return std::nullopt;
        // A relative value resolves against the zsync document's address, so a bare file name
        // names that file in the same directory, while an absolute URL stays as it is.
        const QUrl target = zsyncUri.resolved(QUrl(value));
        if (!target.isValid())
            return std::nullopt;
        return target;
    }
    return std::nullopt;
}

QFuture<LinuxAppImageUpdateRemoteProbeResult>
IoLinuxAppImageUpdateRemoteProbe::validateZsyncTarget(const QUrl& zsyncUri,
                                                      std::chrono::milliseconds timeout)
{
    using Result = LinuxAppImageUpdateRemoteProbeResult;
    const auto unavailable = [zsyncUri](const QString& reason) {
        Result result;
        result.zsyncUri = zsyncUri;
        result.reason = reason;
        return result;
    };
    // A non-https address gives a ready unavailable result, and no client is created.
    if (!isHttps(zsyncUri))
        return QtFuture::makeReadyFuture(unavailable(QStringLiteral("zsync address is not https")));

    HttpClient* client = nullptr;
    // Ids only grow, so a client erased after its probe never shares a key with a newer probe.
    const int clientId = ++m_lastClientId;
    try {
        // The factory may throw. In that case the probe reports the exception's message as its
        // reason.
        client = m_clients.emplace(clientId, m_makeClient()).first->second.get();
    } catch (const std::exception& error) {
        m_clients.erase(clientId);
        return QtFuture::makeReadyFuture(unavailable(QString::fromUtf8(error.what())));
    }
    // Every request of this probe shares the caller's timeout, a limit of five redirects, and
    // maxZsyncBytes as the body limit.
    const auto request = [timeout](QByteArray method, const QUrl& url) {
        HttpRequest r;
        r.method = std::move(method);
        r.url = url;
        r.timeout = timeout;
        r.maxRedirects = 5;
        r.maxBodyBytes = maxZsyncBytes;
        return r;
    };

    QObject* const context = &m_context;
    // Every step runs on m_context and uses the client through a raw pointer. m_clients keeps that
    // client until whenFinished erases it after the whole chain has ended.
    const QFuture<Result> checked = continueOn(
        context, client->send(request("GET", zsyncUri)),
        [context, client, zsyncUri, request,
         unavailable](const QFuture<HttpResponse>& zsyncSent) -> QFuture<Result> {
            const HttpResponse zsync = responseOf(zsyncSent);
            // Any 2xx or 3xx status moves on. For example, a 404 ends here, with its status code
            // recorded in the result.
            if (!isRedirectOrSuccess(zsync.statusCode)) {
                Result result = unavailable(QStringLiteral("zsync metadata request failed"));
                result.zsyncStatusCode = zsync.statusCode;
                return QtFuture::makeReadyFuture(result);
            }
            const std::optional<QUrl> target = zsyncTarget(QString::fromUtf8(zsync.body), zsyncUri);
            // A missing URL line and a non-https target both stop here. Any target that was found
            // is kept in the result for logging.
            if (!target || !isHttps(*target)) {
                Result result = unavailable(
                    target ? QStringLiteral("zsync target is not https")
                           : QStringLiteral("zsync metadata did not contain a valid URL header"));
                result.zsyncStatusCode = zsync.statusCode;
                result.targetUri = target;
                return QtFuture::makeReadyFuture(result);
            }
            const int zsyncStatus = zsync.statusCode;
            const auto verdict = [zsyncUri, target, zsyncStatus](int targetStatus) {
                Result result;
                result.zsyncUri = zsyncUri;
                result.targetUri = target;
                result.zsyncStatusCode = zsyncStatus;
                result.targetStatusCode = targetStatus;
                result.available = isRedirectOrSuccess(targetStatus);
                if (!result.available)
                    result.reason = QStringLiteral("zsync target request failed");
                return result;
            };
            // HEAD is tried first. A target that fails HEAD gets a ranged GET, and whichever
            // response comes last gives the verdict.
            return continueOn(context, client->send(request("HEAD", *target)),
                              [context, client, target, request,
                               verdict](const QFuture<HttpResponse>& headSent) -> QFuture<Result> {
                                  const HttpResponse head = responseOf(headSent);
                                  if (isRedirectOrSuccess(head.statusCode))
                                      return QtFuture::makeReadyFuture(verdict(head.statusCode));
                                  HttpRequest ranged = request("GET", *target);
                                  // bytes=0-0 asks for only the first byte, so a reachable target
                                  // can answer without sending the whole file.
                                  ranged.headers = {{"range", "bytes=0-0"}};
                                  return continueOn(
                                      context, client->send(ranged),
                                      [verdict](const QFuture<HttpResponse>& getSent) {
                                          return verdict(responseOf(getSent).statusCode);
                                      });
                              });
        });
    const QFuture<Result> probe =
        continueOn(context, checked, [unavailable](const QFuture<Result>& finished) {
            try {
                if (std::optional<Result> result = resultOf(finished))
                    return *result;
            } catch (const ProbeCancelled&) {
            } catch (const std::exception& error) {
                return unavailable(QString::fromUtf8(error.what()));
            } catch (...) {
                return unavailable(QStringLiteral("probe failed"));
            }
            return unavailable(QStringLiteral("probe cancelled"));
        });
    // The client goes once the probe has ended, from the event loop rather than from inside
    // its own reply's signal.
    whenFinished(context, probe,
                 [this, clientId](const QFuture<Result>&) { m_clients.erase(clientId); });
    return probe;
}

} // namespace vellora
