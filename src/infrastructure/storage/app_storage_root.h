#pragma once

#include "infrastructure/storage/app_storage_layout.h"

#include <QFuture>
#include <QString>

namespace vellora {

class WorkerThread;

// Where the library root comes from.
struct AppStorageRootSource
{
    // Build-time override; trimmed, empty selects the application-support folder.
    QString rootOverride;
    QString applicationSupportPath;

    // This build's override and this platform's application-support folder.
    static AppStorageRootSource current();
};

// The layout of the live library, with its folders created; for the default root, a staged
// import of an older library folder is applied first. Throws AppStorageException when a
// folder cannot be made or the import fails.
AppStorageLayout loadConfiguredAppStorageLayout(
    const AppStorageRootSource& source = AppStorageRootSource::current());

// The same on `thread` (it moves and copies whole libraries), so the shell can show its loading
// view meanwhile. The future carries the error when it fails.
QFuture<AppStorageLayout> startLoadingConfiguredAppStorageLayout(
    WorkerThread& thread, const AppStorageRootSource& source = AppStorageRootSource::current());

} // namespace vellora
