#include "presentation/screens/workspace_pane/project_choice_list.h"

#include "presentation/widgets/plain_text_tool_tip.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>

namespace vellora {

namespace {

// A radio row: a press anywhere on the row chooses it, not only on its mark and label. A name
// wider than the row is cut with an ellipsis and shown whole in the tooltip.
class ProjectChoiceRow final : public QRadioButton
{
public:
    ProjectChoiceRow(const QString& name, QWidget* parent)
        : QRadioButton(parent)
        , m_name(name)
    {
        // As wide as the list, whatever the name: the name is cut to the row, not the row to it.
        setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
        showName();
    }

protected:
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }

    void resizeEvent(QResizeEvent* event) override
    {
        QRadioButton::resizeEvent(event);
        showName();
    }

private:
    void showName()
    {
        QStyleOptionButton option;
        initStyleOption(&option);
        const int room =
            style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this).width();
        const QString shown =
            room > 0 ? fontMetrics().elidedText(m_name, Qt::ElideRight, room) : m_name;
        // A name is the user's text: an "&" in it is a character, never a mnemonic.
        setText(QString(shown).replace(u'&', QStringLiteral("&&")));
        setToolTip(shown == m_name ? QString() : plainTextToolTip(m_name));
    }

    QString m_name;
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
        auto* option = new ProjectChoiceRow(project.name, rows);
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
