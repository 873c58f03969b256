#pragma once

#include <nlohmann/json_fwd.hpp>

namespace vellora {

struct Dialog;

// Everything of a prompt the sync service keeps, as a create of it carries it: its task, status,
// text, place and times, the optional times null when unset. Outbox entries, resent prompts and
// the restore baseline all write these bytes; peers compare them.
nlohmann::ordered_json dialogSyncFields(const Dialog& prompt);

} // namespace vellora
