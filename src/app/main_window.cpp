#include "main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace vellora {

namespace {

constexpr QSize defaultWindowSize(1200, 800);

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Vellora"));
    setMinimumSize(480, 360);
    // Where a window manager would open it; a saved placement replaces this at start-up.
    QRect initial(QPoint(0, 0), defaultWindowSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        initial.moveCenter(screen->availableGeometry().center());
    setGeometry(initial);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    emit closing();
    QMainWindow::closeEvent(event);
}

} // namespace vellora

#include "moc_main_window.cpp"
