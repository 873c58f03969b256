#pragma once

#include "presentation/screens/workspace_sidebar/conversation_separator_button.h"
#include "presentation/theme/app_theme_data.h"

namespace vellora {

// The head of a section or of a day of done tasks in a kanban column: a chevron (when it
// collapses), a dot in the group's accent, its label and a count pill. A collapsible head reads
// out as a button, expanded or collapsed, named by its label, and a click asks to toggle it.
class KanbanGroupHeader final : public ConversationSeparatorButton
{
    Q_OBJECT

public:
    static constexpr int extent = 28;

    struct Inputs
    {
        // "kanban-section-separator-DONE-priority-3", "kanban-done-day-separator-2024-03-02".
        QString key;
        QString label;
        int count = 0;
        quint32 accent = 0;
        quint32 titleColor = 0;
        bool isCollapsible = false;
        bool isCollapsed = false;
        bool operator==(const Inputs&) const = default;
    };

    explicit KanbanGroupHeader(QWidget* parent = nullptr);

    void setTheme(const AppThemeData& theme);
    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return m_inputs; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppThemeData m_theme;
    Inputs m_inputs;
};

// A rounded count label: the number in the medium label style on a fully rounded fill.
void paintKanbanCountPill(QPainter& painter, const QRectF& row, int count, quint32 fill,
                          quint32 foreground, const AppThemeData& theme);
// The pill's width for a count.
qreal kanbanCountPillWidth(int count, const AppThemeData& theme);

} // namespace vellora
