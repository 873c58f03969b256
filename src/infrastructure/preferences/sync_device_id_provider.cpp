/*
 * Resolves the sync device id once and keeps the outcome as a finished future. A configured fixed
 * id comes first, then a non-blank stored id, and otherwise a new id is made and saved. A failed
 * save is kept as well, as an exceptional future, until clearStoredDeviceId drops it.
 */
#include "sync_device_id_provider.h"

#include "core/utils/id_generator.h"
#include "infrastructure/preferences/preference_store.h"

#include <stdexcept>

namespace vellora {

// The fixed id is trimmed here, so an id of only white space counts as none.
SharedPreferencesSyncDeviceIdProvider::SharedPreferencesSyncDeviceIdProvider(
    const IdGenerator& ids, PreferenceStore& preferences, const QString& fixedDeviceId)
    : m_ids(ids)
    , m_preferences(preferences)
    , m_fixedDeviceId(fixedDeviceId.trimmed())
{}

QFuture<QString> SharedPreferencesSyncDeviceIdProvider::getDeviceId()
{
    if (!m_resolution) {
        try {
            // resolve() runs synchronously, so the returned future is already finished. An
            // exception becomes an exceptional future that later callers get too.
            m_resolution = QtFuture::makeReadyFuture(resolve());
        } catch (...) {
            m_resolution = QtFuture::makeExceptionalFuture<QString>(std::current_exception());
        }
    }
    return *m_resolution;
}

void SharedPreferencesSyncDeviceIdProvider::clearStoredDeviceId()
{
    // The cache is dropped first, so the next call resolves again even when the removal below
    // throws.
    m_resolution.reset();
    if (!m_preferences.remove(preferenceKey))
        throw std::runtime_error("The device id could not be removed.");
}

QString SharedPreferencesSyncDeviceIdProvider::resolve()
{
    if (!m_fixedDeviceId.isEmpty())
        return m_fixedDeviceId;
    if (const std::optional<QString> stored = m_preferences.string(preferenceKey)) {
        // A stored id that is blank after trimming falls through, and a new id overwrites it.
        if (const QString trimmed = stored->trimmed(); !trimmed.isEmpty())
            return trimmed;
    }
    const QString made = QStringLiteral("device-") + m_ids.newId();
    if (!m_preferences.setString(preferenceKey, made))
        throw std::runtime_error("The device id could not be stored.");
    return made;
}

} // namespace vellora
