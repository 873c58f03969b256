#pragma once

#include "domain/models/rows/library_sync_binding.h"
#include "infrastructure/repositories/store_context.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <optional>

namespace vellora {

// The one binding of this library to a sync account, and the accounts the sync bookkeeping
// remembers.
class LibrarySyncBindingRepository
{
public:
    static inline const QString currentLibraryKey = QStringLiteral("current_library");

    explicit LibrarySyncBindingRepository(StoreContext context);

    // Finishes once the library is open, failed when it could not be opened: a read before
    // that waits for the open on the reading thread.
    QFuture<void> opened() const;
    std::optional<LibrarySyncBinding> readBinding() const;

    // Writes (or rewrites) the binding; blank account name, e-mail and user id are stored as
    // none, the others trimmed.
    void upsertBinding(const QString& accountId, const std::optional<QString>& accountName,
                       qint64 boundAt, const std::optional<QString>& userEmail,
                       const std::optional<QString>& userId) const;

    // Every account that has left a trace in the sync bookkeeping (progress in sync_state, or
    // any row of the outbox, metadata, barriers, staged conflicts or the lock), trimmed, blank
    // ones left out, each once, in case-insensitive order.
    QStringList listHistoricalAccountIds() const;

private:
    StoreContext m_context;
};

} // namespace vellora
