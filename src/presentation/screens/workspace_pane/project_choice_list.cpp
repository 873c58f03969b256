#include "presentation/screens/workspace_pane/project_choice_list.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vellora {

namespace {

// A radio row: a press anywhere on the row chooses it, not only on its mark and label.
class ProjectChoiceRow final : public QRadioButton
{
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }
};

} // namespace

ProjectChoiceList::ProjectChoiceList(const std::vector<Project>& projects, const QString& keyPrefix,
                                     int maxHeight, QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    // The dialog shows through the list.
    setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: "
                                 "transparent; }"));
    auto* rows = new QWidget;
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* group = new QButtonGroup(this);
    for (const Project& project : projects) {
        // A name is the user's text: an "&" in it is a character, never a mnemonic.
        auto* option =
            new ProjectChoiceRow(QString(project.name).replace(u'&', QStringLiteral("&&")), rows);
        option->setObjectName(keyPrefix + project.id);
        option->setAccessibleName(project.name);
        option->setMinimumHeight(32);
        group->addButton(option);
        column->addWidget(option);
        connect(option, &QRadioButton::clicked, this,
                [this, id = project.id] { emit projectChosen(id); });
        m_options.emplace_back(project.id, option);
    }
    column->addStretch(1);
    setWidget(rows);
    setMaximumHeight(maxHeight);
    // As tall as the rows, up to the maximum.
    setFixedHeight(std::min(maxHeight, rows->sizeHint().height()));
}

QRadioButton* ProjectChoiceList::optionOf(const QString& projectId) const
{
    for (const auto& [id, option] : m_options) {
        if (id == projectId)
            return option;
    }
    return nullptr;
}

void ProjectChoiceList::setSelectedProjectId(const QString& projectId)
{
    if (QRadioButton* option = optionOf(projectId))
        option->setChecked(true);
}

} // namespace vellora

#include "moc_project_choice_list.cpp"
