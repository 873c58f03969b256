#pragma once

#include "presentation/screens/notepad_mode/notepad_task_bar_views.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QToolButton;

namespace vellora {

// A tab of the top bar: status dot, title, pin, close button, in the slanted tab shape.
class NotepadTaskTab final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int height = 30;
    static constexpr int minimumWidth = 100;
    static constexpr int maximumWidth = 230;

    NotepadTaskTab(const NotepadTaskBarLook& look, QWidget* parent = nullptr);
    ~NotepadTaskTab() override;

    void setTask(const ConversationListOrderRecord& record, bool isActive, bool canDrag,
                 NotepadTaskActions actions, NotepadTaskDragHost* host);
    const ConversationListOrderRecord& record() const { return m_record; }
    bool isActive() const { return m_active; }
    QToolButton* closeButton() const { return m_close; }
    QSize sizeHint() const override;
    // The width the hover hint keeps for everything but the title.
    int reservedWidth() const { return m_record.pinned ? 76 : 60; }
    // Shows the whole title below the tab when it is cut.
    OverflowAwareTextHoverHint::Configuration hoverHint() const;

    // What a screen reader reads of it and what its actions do.
    PaintedItemAccessibility accessibility();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QFont titleFont() const;
    void placeButtons();

    const NotepadTaskBarLook& m_look;
    ConversationListOrderRecord m_record;
    bool m_active = false;
    NotepadTaskActions m_actions;
    NotepadTaskDragStarter m_drag{*this};
    ConversationPinButton* m_pin = nullptr;
    QToolButton* m_close = nullptr;
};

// One project of the top bar: its chip and, unless collapsed, a tab per task; the whole group
// takes dropped tasks.
class NotepadHorizontalProjectGroup final : public QWidget
{
    Q_OBJECT

public:
    struct Inputs
    {
        NotepadProjectTabGroup group;
        quint32 color = 0;
        bool collapsed = false;
        std::optional<QString> activeConversationId;
        bool interactive = true;
        // The tabs' width glides when the group collapses or expands.
        bool animateCollapse = true;
        std::function<bool(const QString&)> canDragTask{};
        std::function<void()> onToggleCollapsed{};
        std::function<void(const QPoint&)> onContextMenu{};
        std::function<void(const ConversationListOrderRecord&, const QPoint&)> onTaskContextMenu{};
        std::function<void(const ConversationListOrderRecord&)> onSelectTask{};
        std::function<void(const ConversationListOrderRecord&)> onCloseTask{};
        std::function<void(const ConversationListOrderRecord&)> onUnpinTask{};
    };

    NotepadHorizontalProjectGroup(const NotepadTaskBarLook& look, NotepadTaskDragHost& host,
                                  QWidget* parent = nullptr);

    void setInputs(Inputs inputs);
    const QString& projectId() const { return m_inputs.group.projectId; }
    NotepadProjectGroupChip* chip() const { return m_chip; }
    // The tab of a task, when shown.
    NotepadTaskTab* tabFor(const QString& conversationId) const;
    // The width the tabs take now (it glides when the group collapses or expands).
    int tabsWidth() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Tab
    {
        OverflowAwareTextHoverHint* hint;
        NotepadTaskTab* tab;
    };
    void updateTabsWidth(bool animate);

    const NotepadTaskBarLook& m_look;
    NotepadTaskDragHost& m_host;
    Inputs m_inputs;
    bool m_hasInputs = false;
    NotepadTaskDropTarget m_drop{*this};
    NotepadProjectGroupChip* m_chip = nullptr;
    // The tabs' box clips the row of tabs, so its width can glide while they stay at their size.
    QWidget* m_tabsBox = nullptr;
    QWidget* m_tabs = nullptr;
    std::vector<Tab> m_tabWidgets;
    NotepadAnimatedValue m_dropLight;
    NotepadAnimatedValue m_tabsWidth;
};
} // namespace vellora
