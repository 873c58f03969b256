#include "app/vellora_application.h"

#include "app/main_window.h"

#include <QApplication>

namespace vellora {

int runVellora(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vellora"));
    QApplication::setOrganizationName(QStringLiteral("Vellora"));

    MainWindow window;
    window.show();
    return QApplication::exec();
}

} // namespace vellora
