/*
 * Refuses every photo pick, and picker setup does nothing on this platform.
 */
#include "infrastructure/media/platform_photo_picker.h"

namespace vellora {

QString PlatformPhotoPicker::pickPhoto()
{
    throw PhotoPickerUnsupportedError();
}

void configurePlatformPhotoPicker() {}

} // namespace vellora
