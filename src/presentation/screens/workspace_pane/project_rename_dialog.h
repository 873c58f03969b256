#pragma once

#include "domain/models/rows/project.h"

#include <QDialog>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vellora {

class ProjectChoiceList;
class RequiredTextField;

// What the rename flow hands back: the chosen project and its new name in comparable form
// (trimmed, each run of white space one space).
struct ProjectRenameRequest
{
    Project project;
    QString newName;

    bool operator==(const ProjectRenameRequest&) const = default;
};

// "Rename project": a radio row per project and the new name's field, which starts with the
// selected project's name. Rename (its button, Enter in the field, Control or Meta+Enter
// anywhere) closes with a request unless the name is blank; then "Project name is required"
// shows for as long as the field holds no meaningful text. Any other way of closing gives none.
class ProjectRenameDialog final : public QDialog
{
    Q_OBJECT

public:
    static constexpr int contentWidth = 440;
    static constexpr int listMaxHeight = 220;

    // `projects` must not be empty; an unknown `initialProjectId` selects the first project.
    ProjectRenameDialog(std::vector<Project> projects,
                        const std::optional<QString>& initialProjectId, QWidget* parent = nullptr);
    ~ProjectRenameDialog() override;

    const QString& selectedProjectId() const { return m_selectedProjectId; }
    QLineEdit* nameField() const;
    // The field's error text; hidden while there is none.
    QLabel* errorText() const;
    QPushButton* renameButton() const { return m_rename; }
    QPushButton* cancelButton() const { return m_cancel; }
    ProjectChoiceList* choices() const { return m_choices; }

signals:
    // Once, when the dialog closes: the request, or none.
    void answered(const std::optional<ProjectRenameRequest>& request);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void select(const QString& projectId);
    void rename();
    const Project* projectOf(const QString& projectId) const;

    std::vector<Project> m_projects;
    QString m_selectedProjectId;
    ProjectChoiceList* m_choices = nullptr;
    RequiredTextField* m_name = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_rename = nullptr;
    std::optional<ProjectRenameRequest> m_request;
};

} // namespace vellora
