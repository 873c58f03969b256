#pragma once

#include "domain/models/conversation_list_order_record.h"

#include <QString>

#include <vector>

namespace vellora {

class AppDatabase;

namespace demo {

// A task list as the sidebar reads it, the same every run: `count` tasks over 25 projects
// ("project-0" …), the five statuses in turn, DONE tasks completed over 40 days, one task in 500
// pinned, one in 1,000 a conflict copy, priorities 1 to 5 in turn, and word-like titles of 12
// to 70 characters, each after `titlePrefix`.
std::vector<ConversationListOrderRecord> generatedTaskListRecords(int count,
                                                                  const QString& titlePrefix = {});

// Writes the projects and tasks of `records` into an open library, in one transaction.
void insertTaskListRecords(AppDatabase& database,
                           const std::vector<ConversationListOrderRecord>& records);

} // namespace demo
} // namespace vellora
