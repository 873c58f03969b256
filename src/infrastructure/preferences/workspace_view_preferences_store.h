#pragma once

#include "domain/models/workspace_view_state.h"

#include <QString>

#include <stdexcept>

namespace vellora {

class PreferenceStore;

// The preference store refused the workspace view state.
class WorkspaceViewStateWriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Where the workspace view state is kept. Preference reads and writes are quick and local, so
// both calls are synchronous.
class WorkspaceViewPreferencesStore
{
public:
    virtual ~WorkspaceViewPreferencesStore() = default;

    // Never fails: nothing stored, or anything unreadable, is the empty bundle.
    virtual WorkspaceViewStateBundle read() = 0;
    // Throws WorkspaceViewStateWriteError when the bundle could not be saved.
    virtual void write(const WorkspaceViewStateBundle& bundle) = 0;
};

// The bundle as one JSON text under one preference key per key namespace, so that builds with
// different namespaces on one machine keep apart, as their sign-ins do.
class SharedPreferencesWorkspaceViewPreferencesStore final : public WorkspaceViewPreferencesStore
{
public:
    // Under the build-time key namespace.
    explicit SharedPreferencesWorkspaceViewPreferencesStore(PreferenceStore& preferences);
    SharedPreferencesWorkspaceViewPreferencesStore(PreferenceStore& preferences,
                                                   const QString& keyNamespace);

    // "workspace.viewState." and "default" for a blank namespace, else the URL-safe Base64
    // (padding kept) of the namespace's UTF-8 bytes without its surrounding white space.
    static QString storageKeyForNamespace(const QString& keyNamespace);

    const QString& storageKey() const { return m_storageKey; }

    WorkspaceViewStateBundle read() override;
    // Throws WorkspaceViewStateWriteError "Could not save the workspace view state."
    void write(const WorkspaceViewStateBundle& bundle) override;

private:
    PreferenceStore& m_preferences;
    QString m_storageKey;
};

} // namespace vellora
