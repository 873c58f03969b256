#pragma once

#include "app_presentation_mode.h"
#include "window_placement.h"

#include <optional>

namespace vellora {

class PreferenceStore;

// The saved window placement of each presentation mode.
class WindowPlacementStore
{
public:
    virtual ~WindowPlacementStore() = default;

    virtual std::optional<WindowPlacement> read(AppPresentationMode mode) const = 0;
    virtual void write(AppPresentationMode mode, const WindowPlacement& placement) = 0;
};

// One JSON object per mode under "app.windowPlacement.v1.<mode>", members in the order left,
// top, width, height, maximized. Anything else stored there reads as nothing saved.
class SharedPreferencesWindowPlacementStore final : public WindowPlacementStore
{
public:
    explicit SharedPreferencesWindowPlacementStore(PreferenceStore& preferences);

    std::optional<WindowPlacement> read(AppPresentationMode mode) const override;
    // Invalid bounds are not written.
    void write(AppPresentationMode mode, const WindowPlacement& placement) override;

    static QString key(AppPresentationMode mode);

private:
    PreferenceStore& m_preferences;
};

} // namespace vellora
