/*
 * Keeps the current palette in memory and sends every change through apply. apply ignores a
 * palette equal to the current one, emits changed and writes to the store only when asked.
 * Previews skip the write, the resets make it, and persistPalette writes whatever is current. A
 * failed write is only logged, and the palette in memory stays as it is.
 */
#include "presentation/status_colors/status_color_settings_controller.h"

#include "core/logging/app_logger.h"
#include "presentation/status_colors/status_color_preferences_store.h"

namespace vellora {

StatusColorSettingsController::StatusColorSettingsController(StatusColorPreferencesStore& store,
                                                             QObject* parent)
    : QObject(parent)
    , m_store(store)
{}

void StatusColorSettingsController::restore()
{
    const StatusColorPalette restored = m_store.read();
    // Later restores notify only on a difference; a restore after an unsaved preview notifies and
    // drops that preview.
    const bool notify = !m_hasRestored || restored != m_palette;
    m_palette = restored;
    m_hasRestored = true;
    if (notify)
        emit changed();
}

void StatusColorSettingsController::previewStatusColor(const QString& status, quint32 color)
{
    apply(m_palette.copyWithStatus(status, color), false);
}

void StatusColorSettingsController::persistPalette()
{
    write();
}

void StatusColorSettingsController::resetStatusColor(const QString& status)
{
    apply(m_palette.resetStatus(status), true);
}

void StatusColorSettingsController::resetAll()
{
    apply(StatusColorPalette::defaults(), true);
}

void StatusColorSettingsController::apply(const StatusColorPalette& palette, bool save)
{
    if (palette == m_palette)
        return;
    m_palette = palette;
    emit changed();
    if (save)
        write();
}

void StatusColorSettingsController::write()
{
    if (!m_store.write(m_palette)) {
        AppLogger::instance().warning(QStringLiteral("status colors could not be saved"),
                                      LogCategory::app);
    }
}

} // namespace vellora

#include "moc_status_color_settings_controller.cpp"
