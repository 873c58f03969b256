#pragma once

#include <nlohmann/json.hpp>

#include <string>

// What a sync service holds for an account whose cloud library has content: rows as another
// device committed them, and the state reply that names the cloud's generation.
namespace vellora::test {

inline nlohmann::ordered_json projectRowFields(const std::string& name)
{
    return {{"name", name}, {"createdAt", 1}, {"updatedAt", 1}};
}

inline nlohmann::ordered_json taskRowFields(const std::string& title, const std::string& projectId)
{
    return {{"title", title},  {"projectId", projectId}, {"taskNotes", nullptr}, {"status", "OPEN"},
            {"pinned", false}, {"priority", 3},          {"createdAt", 1},       {"updatedAt", 1}};
}

inline nlohmann::ordered_json promptRowFields(const std::string& taskId, const std::string& text,
                                              int sortOrder)
{
    return {{"conversationId", taskId}, {"draftText", text}, {"status", "OPEN"},
            {"sortOrder", sortOrder},   {"createdAt", 1},    {"updatedAt", 1}};
}

// The state reply of an account whose cloud is at `generation` and holds data, with no restore
// running.
inline std::string stateReplyWithCloudData(const std::string& generation)
{
    return R"({"syncProtocolVersion":2,"activeGenerationId":")" + generation +
           R"(","latestCommitId":null,"isPristine":false,"hasCloudHistory":true,)"
           R"("visibleCounts":{"projects":1,"conversations":1,"dialogs":1,"snippets":0},)"
           R"("restore":{"status":"none","restoreId":null,"initiatingDeviceId":null},)"
           R"("requiredAction":"none"})";
}

} // namespace vellora::test
