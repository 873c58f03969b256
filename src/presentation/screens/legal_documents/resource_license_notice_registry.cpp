/*
 * Reads the notices from a folder whose index.txt lists one notice file per line, followed by the
 * packages it covers, all separated by tabs. entries() runs read on a worker thread through
 * QtConcurrent, so the read blocks no caller, and any throw from a missing index or notice file
 * ends up in the returned future instead of at the call site.
 */
#include "presentation/screens/legal_documents/resource_license_notice_registry.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace vellora {

namespace {

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("The open-source notices are missing from the program.");
    return QString::fromUtf8(file.readAll());
}

} // namespace

ResourceLicenseNoticeRegistry::ResourceLicenseNoticeRegistry(QString folder)
    : m_folder(std::move(folder))
{}

QFuture<std::vector<LicenseEntry>> ResourceLicenseNoticeRegistry::entries() const
{
    // The folder is captured by value so the worker does not reach back into this object.
    return QtConcurrent::run([folder = m_folder] { return read(folder); });
}

std::vector<LicenseEntry> ResourceLicenseNoticeRegistry::read(const QString& folder)
{
    std::vector<LicenseEntry> entries;
    const QStringList lines = readText(folder + QStringLiteral("/index.txt")).split(u'\n');
    for (const QString& line : lines) {
        // SkipEmptyParts ignores repeated tabs; "mit.txt\tfoo\tbar" yields file mit.txt for
        // packages foo and bar, and lines with fewer than two fields are skipped.
        QStringList fields = line.split(u'\t', Qt::SkipEmptyParts);
        if (fields.size() < 2)
            continue;
        // Only a plain file name inside the folder.
        const QString fileName = fields.takeFirst();
        if (fileName.contains(u'/') || fileName.contains(u'\\') || fileName.startsWith(u'.'))
            continue;
        entries.push_back(
            {.packages = fields,
             .paragraphs = license_notices::parseParagraphs(readText(folder + u'/' + fileName))});
    }
    return entries;
}

} // namespace vellora
