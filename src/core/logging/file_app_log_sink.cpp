/*
 * Appends formatted entries to a log file through a background writer, keeping the future of the
 * latest queued append so that flush and close can wait on it. Each append creates the directory
 * and rotates the file when the new payload would push it past the size limit. It then opens,
 * writes and syncs the file. A failing step throws std::runtime_error naming the path, which fails
 * that append's future.
 */
#include "core/logging/file_app_log_sink.h"

#include "core/utils/app_support_directory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>
#include <utility>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

[[noreturn]] void failAppend(const QString& what, const QString& path)
{
    throw std::runtime_error(QString(what + u' ' + path).toStdString());
}

// QFile::flush only hands Qt's buffer to the operating system; fsync or _commit then asks for the
// bytes to reach the disk before the append counts as done.
void syncToDisk(QFile& file)
{
    if (!file.flush())
        failAppend(u"could not flush the log file"_s, file.fileName());
#ifdef Q_OS_WIN
    const int result = ::_commit(file.handle());
#else
    const int result = ::fsync(file.handle());
#endif
    if (result != 0)
        failAppend(u"could not sync the log file"_s, file.fileName());
}

void rotate(const QString& filePath)
{
    const QString oldest = FileAppLogSink::archivePath(filePath, FileAppLogSink::archiveCount);
    if (QFileInfo::exists(oldest) && !QFile::remove(oldest))
        failAppend(u"could not delete the log archive"_s, oldest);
    for (int number = FileAppLogSink::archiveCount; number >= 1; --number) {
        const QString from =
            number == 1 ? filePath : FileAppLogSink::archivePath(filePath, number - 1);
        const QString to = FileAppLogSink::archivePath(filePath, number);
        if (QFileInfo::exists(from) && !QFile::rename(from, to))
            failAppend(u"could not rename the log file"_s, from);
    }
}

void appendPayload(const QString& filePath, const QByteArray& payload)
{
    const QFileInfo info(filePath);
    if (!QDir().mkpath(info.absolutePath()))
        failAppend(u"could not create the log directory"_s, info.absolutePath());
    // Rotation needs an existing file that this payload would take past maxFileBytes. A payload
    // larger than the limit on its own still goes whole into the fresh file.
    if (info.exists() && info.size() + payload.size() > FileAppLogSink::maxFileBytes)
        rotate(filePath);
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        failAppend(u"could not open the log file"_s, filePath);
    if (file.write(payload) != payload.size())
        failAppend(u"could not write the log file"_s, filePath);
    syncToDisk(file);
}

} // namespace

FileAppLogSink::FileAppLogSink(QString filePath)
    : m_filePath(std::move(filePath))
    , m_writeChain(QtFuture::makeReadyFuture())
{}

FileAppLogSink::~FileAppLogSink() = default;

QFuture<void> FileAppLogSink::write(const AppLogEntry& entry)
{
    QByteArray payload = formatAppLogEntry(entry).toUtf8();
    const std::lock_guard lock(m_mutex);
    // The lock keeps the stored future the one submitted last, so flush returns the append that
    // finishes after all earlier ones.
    m_writeChain = m_writer.submit(
        [path = m_filePath, payload = std::move(payload)] { appendPayload(path, payload); });
    return m_writeChain;
}

QFuture<void> FileAppLogSink::flush()
{
    const std::lock_guard lock(m_mutex);
    return m_writeChain;
}

QFuture<void> FileAppLogSink::close()
{
    return flush();
}

QString FileAppLogSink::archivePath(const QString& filePath, int number)
{
    const QFileInfo info(filePath);
    const QString suffix = info.suffix();
    // A path without an extension, or a name that is only a suffix such as ".log", gets the number
    // at its end: ".log" becomes ".log.2".
    if (suffix.isEmpty() || info.completeBaseName().isEmpty())
        return filePath + u'.' + QString::number(number);
    return QString(filePath.chopped(suffix.size() + 1) + u'.' + QString::number(number) + u'.' +
                   suffix);
}

std::optional<QString> defaultAppLogDirectoryPath()
{
    const QString base = applicationSupportDirectoryPath();
    if (base.isEmpty())
        return std::nullopt;
    return QDir(base).filePath(u"logs"_s);
}

std::shared_ptr<AppLogSink> createDefaultAppLogFileSink(const std::optional<QString>& directory)
{
    // The logger adds no sink when it gets null, so lines then go nowhere but the held or debug
    // output.
    if (!directory)
        return nullptr;
    if (!QDir().mkpath(*directory))
        throw std::runtime_error(
            QString(u"could not create the log directory "_s + *directory).toStdString());
    return std::make_shared<FileAppLogSink>(QDir(*directory).filePath(u"vellora.log"_s));
}

} // namespace vellora
