#pragma once

#include "presentation/theme/app_background_image.h"

#include <QObject>

#include <optional>

namespace vellora {

// The chosen wallpaper as the views use it: they show it and ask for another. The shell holds
// it and stores the choice.
class AppBackgroundImageSelection : public QObject
{
    Q_OBJECT

public:
    ~AppBackgroundImageSelection() override;

    // None means no picture.
    virtual std::optional<AppBackgroundImageId> selectedImageId() const = 0;
    // The selected picture's definition, or none.
    virtual const AppBackgroundImageDefinition* selectedImage() const = 0;
    // Shows `id` (none: no picture).
    virtual void selectImage(std::optional<AppBackgroundImageId> id) = 0;

signals:
    void changed();

protected:
    explicit AppBackgroundImageSelection(QObject* parent = nullptr);
};

} // namespace vellora
