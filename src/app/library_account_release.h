#pragma once

#include "application/services/local_library_wipe_services.h"

#include <QFuture>

class QObject;

namespace vellora {

class StorageScope;

// The storage scope's services that a library wipe works with.
LocalLibraryWipeCollaborators libraryWipeCollaborators(StorageScope& storage);

// How many local changes the server has not received yet: the outbox entries still waiting and
// those it refused. A logout leaves them in the library; a discard loses them. A count that
// cannot be read is logged and counts none.
int unsyncedLocalChangeCount(StorageScope& storage);

// Releases the library from its account once the account is going: this device is signed out
// and what ties the library to the account (the device id, the sync bookkeeping) is forgotten,
// while the content stays, so that the library opens as a local library. When the release is
// refused (a restore of the cloud copy holds the library), the device is still signed out and
// the refusal is the failure. Checking the access again is the caller's.
QFuture<void> releaseLibraryFromAccount(StorageScope& storage, QObject* context);

} // namespace vellora
