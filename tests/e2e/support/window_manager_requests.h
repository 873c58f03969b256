#pragma once

#include <QString>

namespace vellora::e2e {

// What a window manager sends a window on a person's behalf, for a display that runs none.
// xdotool's `windowclose` destroys the window instead, and `wmctrl -c` asks a window manager,
// so neither reaches the program the way a close button does.
class WindowManagerRequests
{
public:
    explicit WindowManagerRequests(const QString& display);

    // Asks the window to close as a window manager's close button does: a WM_DELETE_WINDOW
    // message, which the program answers by closing the window itself. `window` is the decimal
    // id xdotool gives. Throws std::runtime_error when the display cannot be reached or the
    // window does not take that message (a window manager would kill its client then).
    void requestClose(const QString& window) const;

private:
    QString m_display;
};

} // namespace vellora::e2e
