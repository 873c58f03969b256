#pragma once

#include "core/status_color_palette.h"

namespace vellora {

class PreferenceStore;

class StatusColorPreferencesStore
{
public:
    virtual ~StatusColorPreferencesStore() = default;
    // Always a complete palette: whatever is unusable in the stored text reads as the default.
    virtual StatusColorPalette read() const = 0;
    // False when the palette could not be saved.
    virtual bool write(const StatusColorPalette& palette) = 0;
};

// Keeps the palette as a compact JSON object under "workspace.statusColors".
class SharedPreferencesStatusColorPreferencesStore final : public StatusColorPreferencesStore
{
public:
    static inline const QString key = QStringLiteral("workspace.statusColors");

    explicit SharedPreferencesStatusColorPreferencesStore(PreferenceStore& preferences);
    StatusColorPalette read() const override;
    bool write(const StatusColorPalette& palette) override;

private:
    PreferenceStore& m_preferences;
};

} // namespace vellora
