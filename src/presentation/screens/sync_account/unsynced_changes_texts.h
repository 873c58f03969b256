#pragma once

#include <QString>

namespace vellora::unsynced_changes_texts {

// What the confirmations that leave an account say about the local changes the server has not
// received yet (the outbox entries, waiting or refused). `count` is at least 1 where a text
// names it.

// "1 local change has not reached the server yet." or "<n> local changes have not …".
QString notReachedServer(int count);

// The discard confirmation's body: what a discard does, then, with unsent changes, that they go
// with the library.
QString discardBody(int count);

// The second confirmation of a discard with unsent changes, which names the loss.
QString lossTitle(int count);
QString lossBody(int count);
QString lossConfirmLabel(int count);

// The logout confirmation, asked only with unsent changes: they stay and are sent later.
inline const QString logoutTitle = QStringLiteral("Log out?");
QString logoutBody(int count);

} // namespace vellora::unsynced_changes_texts
