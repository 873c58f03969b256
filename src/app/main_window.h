#pragma once

#include <QMainWindow>

namespace vellora {

// The program's one top-level window; the application shell fills it.
class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);

signals:
    // The window is about to close: the last moment to write what must survive the process.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace vellora
