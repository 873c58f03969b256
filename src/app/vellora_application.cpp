#include "app/vellora_application.h"

#include "app/main_window.h"
#include "core/logging/app_logger.h"

#include <QApplication>

namespace vellora {

int runVellora(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vellora"));
    QApplication::setOrganizationName(QStringLiteral("Vellora"));
    // Started here and not awaited: lines logged meanwhile go to the debug output.
    AppLogger::instance().initialize();

    MainWindow window;
    window.show();
    return QApplication::exec();
}

} // namespace vellora
