#pragma once

#include "application/services/prompt_copy_toast.h"
#include "application/sync_orchestration/manual_sync_service.h"

#include <QString>

#include <exception>

namespace vellora {

// The one toast that ends a sync the user started: its text and tone from the run's counts and
// dispositions. The first rule that matches wins, so the order of the checks is the rule book.
QString manualSyncOutcomeMessage(const ManualSyncOutcome& outcome);
PromptCopyToastTone manualSyncOutcomeTone(const ManualSyncOutcome& outcome);

// The sentences the message is made of. Counts are decimal; one is singular.
QString manualSyncCleanMessage(int localCount, int remoteCount);
QString manualSyncFinishedMessage(int localCount, int remoteCount);
// Empty below 1.
QString manualSyncAutoHandledMessage(int count);

// What a user-started cloud action says when the server could not tell the legal status:
// a server error asks for patience, everything else for the connection.
QString cloudActionUnavailableMessage(const std::exception_ptr& error);

// The run stopped for a decision the resolution dialog asks for.
bool manualSyncNeedsSourceChoice(const ManualSyncOutcome& outcome);
bool manualSyncNeedsRecovery(const ManualSyncOutcome& outcome);

} // namespace vellora
