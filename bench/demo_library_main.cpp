// Writes the demo library into a per-user folder, where the program finds it when started with
// that folder as HOME (for instance through the screenshot tool's -H option):
//
//   vellora_demo_library HOME
#include "demo_library.h"

#include "core/utils/clock.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/storage/app_storage_layout.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // The pictures and documents among the attachments are drawn with fonts.
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vellora_demo_library HOME\n");
        return 2;
    }
    const vellora::AppStorageLayout layout(
        QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("data/Vellora")));
    if (QFileInfo::exists(layout.databaseFilePath())) {
        std::fprintf(stderr, "vellora_demo_library: %s already holds a library\n",
                     qPrintable(layout.appRootPath()));
        return 1;
    }
    QDir().mkpath(layout.appRootPath());
    try {
        const vellora::SystemClock clock;
        vellora::AppDatabase database(layout.databaseFilePath(), clock);
        database.waitForOpen();
        vellora::bench::generateDemoLibrary(database, layout.attachmentsDirectoryPath());
        database.checkpoint();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vellora_demo_library: %s\n", error.what());
        return 1;
    }
    std::printf("%s\n", qPrintable(layout.databaseFilePath()));
    return 0;
}
