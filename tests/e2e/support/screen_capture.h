#pragma once

#include <QString>

namespace vellora::e2e {

// The whole screen of an X display saved as a PNG, read straight from the server: a capture
// takes a fraction of what starting an image tool for it did, and a test takes many.
class ScreenCapture
{
public:
    explicit ScreenCapture(const QString& display);

    // Throws std::runtime_error when the display cannot be read or the file not written.
    void saveAs(const QString& path) const;

private:
    QString m_display;
};

} // namespace vellora::e2e
