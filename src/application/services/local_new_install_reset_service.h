#pragma once

#include <QString>

namespace vellora {

class PreferenceStore;
class SecureValueStore;

// Makes the program start as if freshly installed when the flag file
// ".vellora_start_as_new_install" stands in the application-support folder (placed there from
// outside the program): the preferences, the session's and the legal acceptance's secrets, the
// library files of the application-support folder and of the chosen library root, staging and
// restore leftovers, the restore-reset markers, the logs and the storage selection go, then the
// flag file itself. Runs at start-up before the log is opened and before any library is open.
// Every step deletes only what exists, so a reset cut short is finished by the next start.
class LocalNewInstallResetService
{
public:
    // `sessionKeyNamespace` is the build's suffix of the session's keys, if it has one.
    LocalNewInstallResetService(QString applicationSupportPath, PreferenceStore& preferences,
                                SecureValueStore& secureValues, QString sessionKeyNamespace = {});

    static inline const QString flagFileName = QStringLiteral(".vellora_start_as_new_install");
    static inline const QString storageSelectionFileName =
        QStringLiteral("app_storage_selection.json");

    // True when the flag file was found and the reset done. Throws FileSystemError or
    // PlatformSecureStorageError when a step fails (the flag file then stays), and
    // std::runtime_error when the preferences cannot be written.
    bool applyPendingResetIfPresent() const;

    // The chosen library root of the selection file, when it is one the reset may clean: an
    // absolute, existing folder holding a library file, and neither a file-system root nor the
    // home folder. The file is outside input; anything else counts as no selection.
    static QString cleanableSelectedRoot(const QString& applicationSupportPath);

private:
    void clearSecrets() const;

    QString m_applicationSupportPath;
    PreferenceStore& m_preferences;
    SecureValueStore& m_secureValues;
    QString m_sessionKeySuffix;
};

} // namespace vellora
