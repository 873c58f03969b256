#pragma once

#include "child_process.h"

#include <QDir>
#include <QSize>
#include <QString>

namespace vellora::e2e {

// An Xvfb server on a display number it picks itself (no race with other sessions for a free
// number), 24-bit colour, without TCP.
class VirtualDisplay
{
public:
    // Throws std::runtime_error when the server does not come up.
    VirtualDisplay(QSize screen, const QDir& logFolder);

    // ":N", for DISPLAY.
    QString name() const { return m_name; }

private:
    ChildProcess m_server;
    QString m_name;
};

} // namespace vellora::e2e
