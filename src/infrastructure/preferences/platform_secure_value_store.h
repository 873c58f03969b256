#pragma once

#include "infrastructure/preferences/secure_value_store.h"

#include <QObject>

namespace vellora {

// Secrets in the user's keyring (the Secret Service here, the Credential Manager on Windows)
// through QtKeychain, under the service name "Vellora". Never falls back to storing a secret in
// the clear. Platform failures are logged (without the value) and raised as
// PlatformSecureStorageError; a missing entry reads as none and deletes as done. A keyring that
// cannot be used at all (none on the machine) is logged once, as information.
class PlatformSecureValueStore final : public SecureValueStore
{
public:
    static inline const QString serviceName = QStringLiteral("Vellora");

    QFuture<std::optional<QString>> read(const QString& key) override;
    QFuture<void> write(const QString& key, const QString& value) override;
    QFuture<void> remove(const QString& key) override;

private:
    // Whether the missing keyring was logged already.
    bool m_reportedUnavailable = false;
    // Parent of the running jobs: they, and the futures waiting on them, end with the store.
    QObject m_jobs;
};

} // namespace vellora
