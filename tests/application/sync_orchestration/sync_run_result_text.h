#pragma once

#include "application/sync_orchestration/sync_orchestrator_types.h"

#include <exception>
#include <string>

namespace vellora::test {

// The disposition and the error's text, as a run's result reads in a failure message.
inline std::string describeRunResult(const SyncOrchestratorRunResult& result)
{
    std::string text = toString(result.disposition).toStdString();
    if (result.error) {
        try {
            std::rethrow_exception(result.error);
        } catch (const std::exception& error) {
            text += std::string(": ") + error.what();
        } catch (...) {
            text += ": an unknown error";
        }
    }
    return text;
}

} // namespace vellora::test
