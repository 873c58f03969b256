#pragma once

#include <QString>

#include <optional>

namespace vellora {

// The per-user key-value store of strings and booleans. Keys are dotted names
// ("app.selectedTheme"); a key part that holds outside text (a path, a URL) goes through
// encodePreferenceKeyPart first so that it cannot change the key's structure.
class PreferenceStore
{
public:
    virtual ~PreferenceStore() = default;

    // Nothing when the key is absent or holds a value of another type.
    virtual std::optional<QString> string(const QString& key) const = 0;
    virtual std::optional<bool> boolean(const QString& key) const = 0;

    // False when the value could not be saved.
    virtual bool setString(const QString& key, const QString& value) = 0;
    virtual bool setBoolean(const QString& key, bool value) = 0;
    virtual bool remove(const QString& key) = 0;
    // Removes every key.
    virtual bool clear() = 0;

    // Writes out what is held, so that it survives the end of the process.
    virtual bool sync() = 0;
};

// Percent-encodes everything but ASCII letters, digits, '-', '_' and '.', so that "/" and "\"
// in outside text never nest settings groups.
QString encodePreferenceKeyPart(const QString& text);

} // namespace vellora
