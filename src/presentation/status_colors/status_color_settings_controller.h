#pragma once

#include "core/status_color_palette.h"

#include <QObject>

namespace vellora {

class StatusColorPreferencesStore;

// Owns the user's status colours. Previews live in memory until `persistPalette`; resets are
// saved at once.
class StatusColorSettingsController final : public QObject
{
    Q_OBJECT

public:
    explicit StatusColorSettingsController(StatusColorPreferencesStore& store,
                                           QObject* parent = nullptr);

    const StatusColorPalette& palette() const { return m_palette; }
    bool hasRestored() const { return m_hasRestored; }

    // Takes the saved palette; the first restore always notifies.
    void restore();
    // Shows `color` for `status` everywhere without saving it.
    void previewStatusColor(const QString& status, quint32 color);
    void persistPalette();
    void resetStatusColor(const QString& status);
    void resetAll();

signals:
    void changed();

private:
    // Takes `palette`; notifies and, when asked, saves it if it differs from the current one.
    void apply(const StatusColorPalette& palette, bool save);
    void write();

    StatusColorPreferencesStore& m_store;
    StatusColorPalette m_palette = StatusColorPalette::defaults();
    bool m_hasRestored = false;
};

} // namespace vellora
