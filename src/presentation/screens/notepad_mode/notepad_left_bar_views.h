#pragma once

#include "presentation/screens/notepad_mode/notepad_task_bar_views.h"

#include <QWidget>

#include <functional>

namespace vellora {

// A row of the left bar: status dot, title with pin and priority, and its age line below.
class NotepadVerticalTaskRow final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int cardHeight = 49;
    static constexpr int extent = cardHeight + 3;

    NotepadVerticalTaskRow(const NotepadTaskBarLook& look, NotepadTaskDragHost& host,
                           QWidget* parent = nullptr);
    ~NotepadVerticalTaskRow() override;

    struct Inputs
    {
        ConversationListOrderRecord record;
        quint32 color = 0;
        QString groupLabel;
        bool showPriority = false;
        bool isActive = false;
        bool canDrag = false;
        NotepadTaskActions actions;
    };
    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return m_inputs; }
    // Shows the whole title above the row when it is cut.
    OverflowAwareTextHoverHint::Configuration hoverHint() const;

    // What a screen reader reads of it and what its actions do.
    PaintedItemAccessibility accessibility();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QFont titleFont() const;
    QFont smallFont() const;
    QString priorityText() const;
    void updateLook(bool animate);

    const NotepadTaskBarLook& m_look;
    NotepadTaskDragHost& m_host;
    Inputs m_inputs;
    NotepadTaskDragStarter m_drag{*this};
    NotepadTaskDropTarget m_drop{*this};
    ConversationPinButton* m_pin = nullptr;
    // 1 while lit as a drop target; 1 while it is the shown task (and not a drop target).
    NotepadAnimatedValue m_dropLight;
    NotepadAnimatedValue m_activeLight;
};

// A project's head in the left bar: the chip in a tinted box with a bar in the project colour
// on its left edge; it takes dropped tasks.
class NotepadVerticalProjectGroupHeader final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int extent = NotepadProjectGroupChip::height + 7;

    NotepadVerticalProjectGroupHeader(const NotepadTaskBarLook& look, NotepadTaskDragHost& host,
                                      QWidget* parent = nullptr);

    void setInputs(const NotepadProjectTabGroup& group, quint32 color, bool collapsed,
                   std::function<void()> onToggleCollapsed);
    NotepadProjectGroupChip* chip() const { return m_chip; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const NotepadTaskBarLook& m_look;
    NotepadTaskDragHost& m_host;
    NotepadTaskDropTarget m_drop{*this};
    NotepadProjectGroupChip* m_chip = nullptr;
    quint32 m_color = 0;
    NotepadAnimatedValue m_dropLight;
};
} // namespace vellora
