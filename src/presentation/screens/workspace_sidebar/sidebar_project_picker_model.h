#pragma once

#include "domain/models/rows/project.h"

#include <QHash>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace vellora {

// How many tasks a project holds, and how many of those are still to do (DRAFT, OPEN or
// EXECUTING). A project the counts do not name holds none.
struct ProjectConversationCounts
{
    int total = 0;
    int active = 0;

    bool operator==(const ProjectConversationCounts&) const = default;
};

using ProjectConversationCountsById = QHash<QString, ProjectConversationCounts>;

namespace project_picker {

// The reserved menu values: all projects, and a new project.
inline const QString allProjectsValue = QStringLiteral("__all__");
inline const QString createProjectValue = QStringLiteral("__create__");

inline const QString allProjectsLabel = QStringLiteral("All projects");
inline const QString createProjectLabel = QStringLiteral("Create new project");
inline const QString pickerToolTip = QStringLiteral("Select a project");
inline const QString menuLabel = QStringLiteral("Project menu");

inline const QString pickerKey = QStringLiteral("workspaceProjectPicker");
inline const QString primaryButtonKey = QStringLiteral("workspaceProjectPickerPrimaryButton");
inline const QString menuButtonKey = QStringLiteral("workspaceProjectPickerMenuButton");
inline const QString menuKey = QStringLiteral("workspaceProjectMenu");
inline const QString createItemKey = QStringLiteral("workspaceProjectMenuItem-create");
inline const QString allItemKey = QStringLiteral("workspaceProjectMenuItem-all");
QString projectItemKey(const QString& projectId);

// The counts of `projectId`, (0, 0) when the map does not name it.
ProjectConversationCounts countsFor(const QString& projectId,
                                    const ProjectConversationCountsById& counts);
// " (" + total + "/" + active + ")": "Alpha (12/3)" for Alpha with 12 tasks, 3 of them active.
QString countSuffix(const ProjectConversationCounts& counts);

// The listed project whose id is `selectedMenuValue`, or none (all projects, or an id that is
// not among the projects).
const Project* selectedProject(const std::vector<Project>& projects,
                               const QString& selectedMenuValue);
// What the picker reads: the selected project's name with its counts, else "All projects".
QString pickerLabel(const std::vector<Project>& projects, const QString& selectedMenuValue,
                    const ProjectConversationCountsById& counts);

// What a chosen menu value asks for: a new project, or a project filter (none: all projects).
struct CreateProject
{
    bool operator==(const CreateProject&) const = default;
};
struct SelectProject
{
    std::optional<QString> projectId;
    bool operator==(const SelectProject&) const = default;
};
using MenuChoice = std::variant<CreateProject, SelectProject>;
MenuChoice menuChoiceOf(const QString& value);

} // namespace project_picker

} // namespace vellora
