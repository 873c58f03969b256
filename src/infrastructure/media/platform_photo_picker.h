#pragma once

#include <QString>

#include <stdexcept>

namespace vellora {

// Picking a photo is not supported on this platform.
class PhotoPickerUnsupportedError : public std::logic_error
{
public:
    PhotoPickerUnsupportedError()
        : std::logic_error("Photo picking is not supported on this platform.")
    {}
};

class PlatformPhotoPicker
{
public:
    // Always throws PhotoPickerUnsupportedError here; the pane reports "Could not open the
    // system photo picker on this platform.".
    [[noreturn]] static QString pickPhoto();
};

// Registers a native photo picker where the platform has one; this platform has none.
void configurePlatformPhotoPicker();

} // namespace vellora
