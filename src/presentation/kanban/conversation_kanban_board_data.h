#pragma once

#include "domain/models/conversation_summary.h"

#include <QString>

#include <variant>
#include <vector>

namespace vellora {

// The organised board. Entries point into the task list the board was organised from, which
// must outlive the data.

// The done tasks of one local calendar day, as consecutive tasks in the done order.
struct ConversationKanbanDateGroupEntryData
{
    // "2024-03-02": the collapse state of every group of that day.
    QString dayKey{};
    // "2024-03-02", or "2024-03-02-2" for the second group of that day (pinned tasks of a day
    // form their own group before its other tasks), so that every header has its own identity.
    QString headerKey{};
    // "Mar 2, 2024".
    QString label{};
    std::vector<const ConversationSummary*> conversations{};
};

// A task, or a day group of tasks.
using ConversationKanbanSectionEntryData =
    std::variant<const ConversationSummary*, ConversationKanbanDateGroupEntryData>;

struct ConversationKanbanSectionData
{
    ConversationKanbanSectionData(QString key, QString label,
                                  std::vector<ConversationKanbanSectionEntryData> entries);

    QString key{};
    QString label{};
    // The tasks in the section: one per task entry, a day group's tasks for a group.
    int count = 0;
    std::vector<ConversationKanbanSectionEntryData> entries{};
};

struct ConversationKanbanColumnData
{
    // "DONE", or "priority-5".
    QString key{};
    QString label{};
    int count = 0;
    std::vector<ConversationKanbanSectionData> sections{};
};

struct ConversationKanbanBoardData
{
    bool usesSecondaryGrouping = false;
    std::vector<ConversationKanbanColumnData> columns{};
    int totalCount = 0;
};

} // namespace vellora
