#pragma once

#include "core/app_lifecycle_state.h"

#include <QObject>

namespace vellora {

class MainWindow;

// One lifecycle signal from the application's state, the main window's close and the end of
// the event loop. Listeners flush synchronously: after `detached` nothing more runs.
class AppLifecycle final : public QObject
{
    Q_OBJECT

public:
    explicit AppLifecycle(MainWindow& window, QObject* parent = nullptr);

    AppLifecycleState state() const { return m_state; }

signals:
    void stateChanged(AppLifecycleState state);

private:
    void moveTo(AppLifecycleState state);

    AppLifecycleState m_state = AppLifecycleState::resumed;
};

} // namespace vellora
