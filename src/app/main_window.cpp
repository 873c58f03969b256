#include "app/main_window.h"

namespace vellora {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Vellora"));
    resize(1200, 800);
}

} // namespace vellora

#include "moc_main_window.cpp"
