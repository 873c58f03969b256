#pragma once

#include "domain/models/rows/project.h"

#include <QDialog>

#include <optional>
#include <vector>

class QPushButton;

namespace vellora {

class ProjectChoiceList;

// "Delete project", first step: a radio row per project, the first selected; Continue closes
// with the selected project, any other way of closing with none.
class ProjectDeletionSelectionDialog final : public QDialog
{
    Q_OBJECT

public:
    static constexpr int contentWidth = 420;
    static constexpr int listMaxHeight = 240;

    // `projects` must not be empty.
    explicit ProjectDeletionSelectionDialog(std::vector<Project> projects,
                                            QWidget* parent = nullptr);
    ~ProjectDeletionSelectionDialog() override;

    const QString& selectedProjectId() const { return m_selectedProjectId; }
    QPushButton* continueButton() const { return m_continue; }
    QPushButton* cancelButton() const { return m_cancel; }
    ProjectChoiceList* choices() const { return m_choices; }

signals:
    // Once, when the dialog closes: the chosen project, or none.
    void answered(const std::optional<Project>& project);

private:
    std::vector<Project> m_projects;
    QString m_selectedProjectId;
    ProjectChoiceList* m_choices = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_continue = nullptr;
};

} // namespace vellora
