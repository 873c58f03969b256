/*
 * Turns the application state, the main window's closing signal and the application's quit into
 * one stateChanged signal. Each Qt application state maps to one lifecycle state. moveTo drops
 * repeats and, once detached, every later change, so listeners see detached once even when both
 * close and quit arrive.
 */
#include "app_lifecycle.h"

#include "main_window.h"

#include <QGuiApplication>

namespace vellora {

AppLifecycle::AppLifecycle(MainWindow& window, QObject* parent)
    : QObject(parent)
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                switch (state) {
                case Qt::ApplicationActive:
                    moveTo(AppLifecycleState::resumed);
                    break;
                case Qt::ApplicationInactive:
                    moveTo(AppLifecycleState::inactive);
                    break;
                case Qt::ApplicationHidden:
                    moveTo(AppLifecycleState::hidden);
                    break;
                case Qt::ApplicationSuspended:
                    moveTo(AppLifecycleState::paused);
                    break;
                }
            });
    connect(&window, &MainWindow::closing, this, [this] { moveTo(AppLifecycleState::detached); });
    connect(qGuiApp, &QGuiApplication::aboutToQuit, this,
            [this] { moveTo(AppLifecycleState::detached); });
}

// The state starts at resumed, so a first Active report emits nothing.
void AppLifecycle::moveTo(AppLifecycleState state)
{
    // Detached is final: the close and the end of the event loop both report it, once.
    if (state == m_state || m_state == AppLifecycleState::detached)
        return;
    m_state = state;
    emit stateChanged(state);
}

} // namespace vellora

#include "moc_app_lifecycle.cpp"
