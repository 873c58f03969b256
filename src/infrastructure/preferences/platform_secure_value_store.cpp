#include "platform_secure_value_store.h"

#include "core/logging/app_logger.h"

#include <QPromise>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#endif

#include <qt6keychain/keychain.h>

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

QString errorName(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return u"NoError"_s;
    case QKeychain::EntryNotFound:
        return u"EntryNotFound"_s;
    case QKeychain::CouldNotDeleteEntry:
        return u"CouldNotDeleteEntry"_s;
    case QKeychain::AccessDeniedByUser:
        return u"AccessDeniedByUser"_s;
    case QKeychain::AccessDenied:
        return u"AccessDenied"_s;
    case QKeychain::NoBackendAvailable:
        return u"NoBackendAvailable"_s;
    case QKeychain::NotImplemented:
        return u"NotImplemented"_s;
    case QKeychain::OtherError:
        break;
    }
    return u"OtherError"_s;
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// Whether the session bus has a Secret Service, running or startable. Asked only after a
// failure, so a working keyring costs no extra call.
bool hasSecretService()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QString name = u"org.freedesktop.secrets"_s;
    if (bus.interface()->isServiceRegistered(name).value())
        return true;
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return !activatable.isValid() || activatable.value().contains(name);
}
#endif

// QtKeychain reports a keyring it cannot reach at all (no session bus, or no Secret Service on
// it) as an unspecific error; that is no keyring, not one failed operation.
QString errorCode(QKeychain::Error error)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (error == QKeychain::OtherError && !hasSecretService())
        return u"NoBackendAvailable"_s;
#endif
    return errorName(error);
}

template<typename Job>
Job* newJob(QObject& parent, const QString& key)
{
    auto* job = new Job(PlatformSecureValueStore::serviceName, &parent);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts `job` and settles the future from its end: `onSuccess(job)` gives the result; a missing
// entry gives `whenMissing` where the operation allows it; any other error is logged and raised.
// A machine without a keyring is no fault: that is said once, as information (`reported` keeps
// track), while every other failure is logged as an error.
template<typename Result, typename Job, typename OnSuccess>
QFuture<Result> run(Job* job, const QString& operation, std::optional<Result> whenMissing,
                    bool* reported, OnSuccess onSuccess)
{
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    QFuture<Result> future = promise->future();
    QObject::connect(
        job, &QKeychain::Job::finished, job,
        [promise, operation, whenMissing, reported, onSuccess](QKeychain::Job* done) {
            const QKeychain::Error error = done->error();
            if (error == QKeychain::NoError) {
                promise->addResult(onSuccess(static_cast<Job&>(*done)));
            } else if (error == QKeychain::EntryNotFound && whenMissing) {
                promise->addResult(*whenMissing);
            } else {
                const PlatformSecureStorageError failure(errorCode(error), done->errorString(),
                                                         int(error));
                const LogDetails details{{u"operation"_s, operation},
                                         {u"key"_s, done->key()},
                                         {u"code"_s, failure.code()},
                                         {u"message"_s, failure.message().value_or(QString())},
                                         {u"details"_s, int(error)}};
                if (!isSecureStorageUnavailablePlatformException(failure)) {
                    AppLogger::instance().error(u"secure session store platform failure"_s,
                                                LogCategory::sync, details,
                                                QString::fromUtf8(failure.what()));
                } else if (!std::exchange(*reported, true)) {
                    AppLogger::instance().info(
                        u"secure session store unavailable: a session lasts until "
                        u"the program ends"_s,
                        LogCategory::sync, details);
                }
                promise->setException(std::make_exception_ptr(failure));
            }
            promise->finish();
        });
    job->start();
    return future;
}

// The void operations carry a placeholder result through `run`.
QFuture<void> asVoid(QFuture<bool> done)
{
    return done.then([](bool) {});
}

} // namespace

QFuture<std::optional<QString>> PlatformSecureValueStore::read(const QString& key)
{
    return run<std::optional<QString>>(
        newJob<QKeychain::ReadPasswordJob>(m_jobs, key), u"read"_s,
        std::optional<std::optional<QString>>(std::optional<QString>()), &m_reportedUnavailable,
        [](QKeychain::ReadPasswordJob& job) { return std::optional<QString>(job.textData()); });
}

QFuture<void> PlatformSecureValueStore::write(const QString& key, const QString& value)
{
    auto* job = newJob<QKeychain::WritePasswordJob>(m_jobs, key);
    job->setTextData(value);
    return asVoid(run<bool>(job, u"write"_s, std::nullopt, &m_reportedUnavailable,
                            [](QKeychain::WritePasswordJob&) { return true; }));
}

QFuture<void> PlatformSecureValueStore::remove(const QString& key)
{
    return asVoid(run<bool>(newJob<QKeychain::DeletePasswordJob>(m_jobs, key), u"delete"_s,
                            std::optional<bool>(true), &m_reportedUnavailable,
                            [](QKeychain::DeletePasswordJob&) { return true; }));
}

} // namespace vellora
