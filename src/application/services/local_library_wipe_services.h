#pragma once

#include "infrastructure/repositories/library_wipe_statements.h"

#include <QFuture>

#include <functional>
#include <string_view>

namespace vellora {

class AttachmentStorageService;
class AuthSessionManager;
class LibraryOperationCoordinator;
class LibrarySyncBindingController;
class LocalLibraryDestructiveOperationGuard;
class ResettableSyncDeviceIdProvider;
class SyncDatabaseWorker;

// The services a library wipe works with; all of them outlive the wipe's future.
struct LocalLibraryWipeCollaborators
{
    SyncDatabaseWorker& worker;
    AuthSessionManager& session;
    LibrarySyncBindingController& binding;
    ResettableSyncDeviceIdProvider& deviceIds;
    LibraryOperationCoordinator& operations;
    const LocalLibraryDestructiveOperationGuard& guard;
};

// Forgets everything that ties the library to a sync account: the session, the device id and
// every sync bookkeeping row. The content stays.
class LocalSyncAccountDataWipeService
{
public:
    explicit LocalSyncAccountDataWipeService(const LocalLibraryWipeCollaborators& collaborators);

    // Queued on the library operation queue. The session and device id are cleared before the
    // rows go in one transaction; a failing transaction leaves every row and them cleared.
    QFuture<LocalSyncAccountDataWipeResult> wipe();

private:
    LocalLibraryWipeCollaborators m_collaborators;
};

// Empties the whole local library, content and sync bookkeeping, deletes the stored attachment
// files and leaves nothing but the default project.
class LocalWholeDatabaseWipeService
{
public:
    static inline const QString operationLabel = QStringLiteral("Whole local library wipe");
    // Called on the database worker at each step boundary of the rows' wipe: "rows-deleted"
    // inside its transaction before the commit, "committed" before the files go (tests of
    // interrupted wipes).
    using StepObserver = std::function<void(std::string_view step)>;

    // `attachments` deletes the stored files; it must outlive the wipe's future.
    LocalWholeDatabaseWipeService(const LocalLibraryWipeCollaborators& collaborators,
                                  const AttachmentStorageService& attachments,
                                  StepObserver observe = {});

    // Queued on the library operation queue. With `preserveAuthenticatedSession` the signed-in
    // session and the device id stay (the program's own callers); without, the account data wipe
    // runs first. Each database step is one transaction; a file that cannot be deleted keeps its
    // clean-up job and the wipe still completes.
    QFuture<void> wipe(bool preserveAuthenticatedSession = false);

private:
    LocalLibraryWipeCollaborators m_collaborators;
    const AttachmentStorageService& m_attachments;
    StepObserver m_observe;
};

} // namespace vellora
