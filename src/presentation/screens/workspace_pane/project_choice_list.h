#pragma once

#include "domain/models/rows/project.h"

#include <QScrollArea>

#include <vector>

class QRadioButton;

namespace vellora {

// The projects of a project dialog as radio rows, one per project in list order, each keyed
// by `keyPrefix` + the project's id and labelled with its name as plain text. It scrolls
// beyond `maxHeight`.
class ProjectChoiceList final : public QScrollArea
{
    Q_OBJECT

public:
    ProjectChoiceList(const std::vector<Project>& projects, const QString& keyPrefix, int maxHeight,
                      QWidget* parent = nullptr);

    QRadioButton* optionOf(const QString& projectId) const;
    void setSelectedProjectId(const QString& projectId);

signals:
    // A row was chosen, also the one already selected.
    void projectChosen(const QString& projectId);

private:
    std::vector<std::pair<QString, QRadioButton*>> m_options;
};

} // namespace vellora
