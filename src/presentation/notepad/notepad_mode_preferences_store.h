#pragma once

#include "presentation/notepad/notepad_mode_state.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace vellora {

class PreferenceStore;

// What is kept of notepad mode's tabs between runs.
struct NotepadOpenTabsPreferences
{
    QStringList conversationIds;
    std::optional<QString> activeConversationId;

    bool operator==(const NotepadOpenTabsPreferences& other) const = default;
};

// The preference store refused a value of notepad mode.
class NotepadModePreferencesWriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Where notepad mode keeps its open tabs and its task bar's placement. Preference reads and
// writes are quick and local, so every call is synchronous.
class NotepadModePreferencesStore
{
public:
    virtual ~NotepadModePreferencesStore() = default;

    // Nothing when no record is stored or the stored one cannot be read.
    virtual std::optional<NotepadOpenTabsPreferences> readOpenTabs() = 0;
    // Throws NotepadModePreferencesWriteError.
    virtual void writeOpenTabs(const NotepadOpenTabsPreferences& tabs) = 0;
    // Nothing for no entry or a name other than "top" and "left".
    virtual std::optional<NotepadTaskBarPlacement> readTaskBarPlacement() = 0;
    // Throws NotepadModePreferencesWriteError.
    virtual void writeTaskBarPlacement(NotepadTaskBarPlacement placement) = 0;
};

// The open tabs as one compact JSON object under a key per build key namespace, and the
// placement by name.
class SharedPreferencesNotepadModePreferencesStore final : public NotepadModePreferencesStore
{
public:
    static inline const QString taskBarPlacementKey =
        QStringLiteral("workspace.notepad.taskBarPlacement");

    SharedPreferencesNotepadModePreferencesStore(PreferenceStore& preferences, QString openTabsKey);

    // "workspace.notepad.openTabs." and "default" for a namespace that is blank once trimmed,
    // else the URL-safe Base64 (padding kept) of the namespace's UTF-8 bytes as given.
    static QString openTabsStorageKeyForNamespace(const QString& keyNamespace);

    std::optional<NotepadOpenTabsPreferences> readOpenTabs() override;
    void writeOpenTabs(const NotepadOpenTabsPreferences& tabs) override;
    std::optional<NotepadTaskBarPlacement> readTaskBarPlacement() override;
    void writeTaskBarPlacement(NotepadTaskBarPlacement placement) override;

private:
    PreferenceStore& m_preferences;
    QString m_openTabsKey;
};

} // namespace vellora
