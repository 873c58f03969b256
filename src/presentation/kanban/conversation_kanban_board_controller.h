#pragma once

namespace vellora {

// What a board on screen does for the keyboard.
class ConversationKanbanBoardCommands
{
public:
    virtual ~ConversationKanbanBoardCommands() = default;

    virtual void collapseAllGroups() = 0;
    virtual void expandAllGroups() = 0;
    virtual void toggleProjectMenu() = 0;
    virtual void toggleStatusFilterMenu() = 0;
    virtual void toggleOrderMode() = 0;
    virtual void toggleGroupingMode() = 0;
    virtual void focusSearchField() = 0;
    virtual bool isSearchFieldFocused() const = 0;
};

// The workspace screen's handle on the board that is on screen: the shortcuts reach the board
// through it, and every command does nothing while no board is attached.
class ConversationKanbanBoardController final
{
public:
    void attach(ConversationKanbanBoardCommands& board) { m_board = &board; }
    // Only the board still attached detaches.
    void detach(const ConversationKanbanBoardCommands& board)
    {
        if (m_board == &board)
            m_board = nullptr;
    }
    bool hasBoard() const { return m_board != nullptr; }

    void collapseAllGroups() { run(&ConversationKanbanBoardCommands::collapseAllGroups); }
    void expandAllGroups() { run(&ConversationKanbanBoardCommands::expandAllGroups); }
    void toggleProjectMenu() { run(&ConversationKanbanBoardCommands::toggleProjectMenu); }
    void toggleStatusFilterMenu() { run(&ConversationKanbanBoardCommands::toggleStatusFilterMenu); }
    void toggleOrderMode() { run(&ConversationKanbanBoardCommands::toggleOrderMode); }
    void toggleGroupingMode() { run(&ConversationKanbanBoardCommands::toggleGroupingMode); }
    void focusSearchField() { run(&ConversationKanbanBoardCommands::focusSearchField); }
    bool isSearchFieldFocused() const { return m_board && m_board->isSearchFieldFocused(); }

private:
    void run(void (ConversationKanbanBoardCommands::*command)())
    {
        if (m_board)
            (m_board->*command)();
    }

    ConversationKanbanBoardCommands* m_board = nullptr;
};

} // namespace vellora
