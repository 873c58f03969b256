#pragma once

#include "infrastructure/preferences/secure_value_store.h"

namespace vellora::bench {

// Nothing is kept: a benchmark signs in to nothing and reaches no keyring.
class NoSecrets final : public SecureValueStore
{
public:
    QFuture<std::optional<QString>> read(const QString&) override
    {
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }
    QFuture<void> write(const QString&, const QString&) override
    {
        return QtFuture::makeReadyFuture();
    }
    QFuture<void> remove(const QString&) override { return QtFuture::makeReadyFuture(); }
};

} // namespace vellora::bench
