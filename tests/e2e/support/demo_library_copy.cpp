#include "demo_library_copy.h"

#include "demo_library.h"
#include "infrastructure/storage/app_storage_layout.h"

#include <QCoreApplication>
#include <QDate>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora::e2e {

namespace {

[[noreturn]] void failToCopy(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// The library's times are written relative to the day it was made ("done today", ages), and its
// contents by this program's demo code: a new day or a rebuilt program makes a new copy.
QString cacheFolderName()
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    return u"demo-library-%1-%2"_s.arg(QDate::currentDate().toString(Qt::ISODate))
        .arg(program.lastModified().toMSecsSinceEpoch());
}

// Written into a temporary folder beside the cache and renamed into place, so that a test
// running at the same time never sees half a library: whichever rename comes first wins.
QDir writtenCache(const QDir& cacheRoot)
{
    const QDir cache(cacheRoot.filePath(cacheFolderName()));
    if (cache.exists())
        return cache;
    if (!cacheRoot.mkpath(u"."_s))
        failToCopy(u"cannot create "_s + cacheRoot.path());
    QTemporaryDir scratch(cacheRoot.filePath(u"demo-library-XXXXXX"_s));
    if (!scratch.isValid())
        failToCopy(u"cannot create a folder below "_s + cacheRoot.path());
    demo::writeDemoLibraryIntoHome(scratch.path());
    if (QDir().rename(scratch.path(), cache.path()))
        scratch.setAutoRemove(false);
    else if (!cache.exists())
        failToCopy(u"cannot move the demo library to "_s + cache.path());
    return cache;
}

void copyTree(const QDir& from, const QDir& to)
{
    QDirIterator files(from.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        const QString target = to.filePath(from.relativeFilePath(source));
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target))
            failToCopy(u"cannot copy "_s + source + u" to "_s + target);
    }
}

} // namespace

QString copyDemoLibraryIntoHome(const QString& homePath, const QDir& cacheRoot)
{
    // Where the program looks for its library below a home folder, as the demo code writes it.
    const auto layoutBelow = [](const QString& home) {
        return AppStorageLayout(QDir(home).filePath(u"data/Vellora"_s));
    };
    const AppStorageLayout target = layoutBelow(homePath);
    if (QFileInfo::exists(target.databaseFilePath()))
        failToCopy(target.appRootPath() + u" already holds a library"_s);
    copyTree(QDir(layoutBelow(writtenCache(cacheRoot).path()).appRootPath()),
             QDir(target.appRootPath()));
    return target.databaseFilePath();
}

} // namespace vellora::e2e
