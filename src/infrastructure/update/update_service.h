#pragma once

#include "update_types.h"

#include <QFuture>

namespace vellora {

// What every update service offers: the release check, the start of an update, and a
// preparation step awaited once before the first check.
class UpdateService
{
public:
    virtual ~UpdateService() = default;

    virtual UpdateServiceStatus status() const = 0;
    // `userInitiated`: the user asked for it (a menu command), not a timer.
    virtual QFuture<UpdateCheckResult> checkForUpdates(bool userInitiated) = 0;
    virtual QFuture<UpdateCheckResult> startUpdate(bool userInitiated) = 0;
    virtual QFuture<void> prepare() = 0;
};

} // namespace vellora
