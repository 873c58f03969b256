#pragma once

#include "presentation/screens/sync_account/sync_account_screen_controller.h"

#include <QFuture>

class QWidget;

namespace vellora {

class StorageScope;

// Pushes the sync account screen onto the page stack of `context`'s window, with the account,
// binding, access, device id, sync and resolution services of `storage`: the page lies outside
// the scopes, so it gets the very instances the opener sees. Finishes when the page is closed
// (at once when the window has no page stack).
QFuture<void> openSyncAccountScreen(QWidget& context, StorageScope& storage,
                                    SyncAccountInitialMode initialMode);

} // namespace vellora
