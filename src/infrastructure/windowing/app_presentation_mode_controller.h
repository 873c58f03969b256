#pragma once

#include "app_presentation_mode.h"

#include <QObject>

#include <exception>
#include <functional>
#include <memory>

namespace vellora {

class WindowModeGeometryCoordinator;

// The current presentation mode, which the views read and change. A change notifies at once (the
// views switch first); the window follows on the next turn of the event loop, and the listeners
// hear once more when the last of several quick changes has settled.
class AppPresentationModeController final : public QObject
{
    Q_OBJECT

public:
    using GeometryErrorHandler = std::function<void(std::exception_ptr error)>;

    explicit AppPresentationModeController(
        std::unique_ptr<WindowModeGeometryCoordinator> coordinator,
        GeometryErrorHandler onGeometryError = {}, QObject* parent = nullptr);
    ~AppPresentationModeController() override;

    AppPresentationMode mode() const { return m_mode; }
    WindowModeGeometryCoordinator& coordinator() { return *m_coordinator; }

    void setMode(AppPresentationMode mode);
    void enterNotepadMode() { setMode(AppPresentationMode::notepad); }
    void leaveNotepadMode() { setMode(AppPresentationMode::defaultWorkspace); }

    // Disposes the coordinator; later calls change nothing and notify nobody.
    void dispose();

signals:
    void changed();

private:
    void settleGeometry(AppPresentationMode previous, AppPresentationMode next, quint64 switchId);

    std::unique_ptr<WindowModeGeometryCoordinator> m_coordinator;
    GeometryErrorHandler m_onGeometryError;
    AppPresentationMode m_mode = AppPresentationMode::defaultWorkspace;
    bool m_disposed = false;
    quint64 m_switchCounter = 0;
};

} // namespace vellora
