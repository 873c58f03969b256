// Imports a backup archive into a library and swaps it in as the shell does, killing itself
// (SIGKILL) at a chosen point: the given step's n-th occurrence, or the n-th step of any kind
// when the step is "any". With the step "count" it prints how many steps a whole import has.
// Exits 0 when the import completed, 1 when it failed.
//
// Usage: backup_import_child <library root> <archive> <step> <occurrence>

#include "application/services/app_data_import_service.h"
#include "core/logging/app_logger.h"
#include "core/utils/clock.h"
#include "core/utils/id_generator.h"
#include "infrastructure/database/app_database.h"
#include "support/future_wait.h"

#include <QCoreApplication>
#include <QDir>

#include <csignal>
#include <cstdio>
#include <string>

using namespace vellora;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5)
        return 2;
    const AppStorageLayout layout(QString::fromLocal8Bit(argv[1]));
    const QString archive = QDir::cleanPath(QString::fromLocal8Bit(argv[2]));
    const std::string killStep = argv[3];
    const long occurrence = std::stol(argv[4]);

    long seen = 0;
    long seenOfStep = 0;
    const backup_import::StepObserver observe = [&](std::string_view step) {
        ++seen;
        if (step == killStep)
            ++seenOfStep;
        if ((killStep == "any" && seen == occurrence) ||
            (step == killStep && seenOfStep == occurrence))
            std::raise(SIGKILL);
    };

    SystemClock clock;
    IdGenerator ids;
    AppLogger logger([] { return nullptr; }, [](const QString&) {});
    auto database = std::make_unique<AppDatabase>(layout.databaseFilePath(), clock);
    database->waitForOpen();
    bool swapped = false;
    AppDataImportService::Options options;
    options.stepObserver = observe;
    AppDataImportService service(
        layout, PlatformDirectories{},
        AppDataImportService::Dependencies{
            nullptr, nullptr, clock, ids, logger,
            [] { return std::optional<QString>(QStringLiteral("account-1")); },
            [&](const PreparedBackupImport& prepared) {
                database->checkpoint();
                database.reset();
                observe("closed");
                try {
                    backup_import::swapInImportedLibrary(prepared, logger, observe);
                    swapped = true;
                } catch (const std::exception&) {
                }
                backup_import::removeWorkingFolder(prepared.workingFolderPath, prepared.appRootPath,
                                                   observe);
            }},
        options);
    const std::string failure = test::failureText(service.importBackupArchive(archive));
    if (killStep == "count")
        std::printf("%ld\n", seen);
    return failure == "no failure" && swapped ? 0 : 1;
}
