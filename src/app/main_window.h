#pragma once

#include <QMainWindow>

namespace vellora {

// The program's top-level window; the application shell fills it.
class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
};

} // namespace vellora
