#pragma once

namespace vellora {

// What the keyboard handle needs of a shown status filter picker.
class StatusFilterMenuHost
{
public:
    virtual ~StatusFilterMenuHost() = default;

    virtual bool isFilterMenuOpen() const = 0;
    // Opens the menu; does nothing while the picker is not shown.
    virtual void showFilterMenu(bool focusFirstOption) = 0;
    // Closes an open menu without a change.
    virtual void dismissFilterMenu() = 0;
};

// The keyboard handle of a status filter picker. It lives as long as its owner and is attached
// to at most one shown picker at a time; a request made while none is attached waits for the
// next picker to attach, or is cancelled by the next request.
class ConversationStatusFilterPickerController
{
public:
    ConversationStatusFilterPickerController() = default;
    ConversationStatusFilterPickerController(const ConversationStatusFilterPickerController&) =
        delete;
    ConversationStatusFilterPickerController&
    operator=(const ConversationStatusFilterPickerController&) = delete;

    // The keyboard command: cancels a pending request; else opens the menu with its first
    // option focused (or records that while no picker is attached); closes an open menu.
    void toggleMenu();

    // Opens the menu on `picker` when a request was pending.
    void attach(StatusFilterMenuHost& picker);
    // Forgets `picker` only when it is the attached one.
    void detach(StatusFilterMenuHost& picker);

    StatusFilterMenuHost* attachedPicker() const { return m_attachedPicker; }
    bool hasPendingOpen() const { return m_hasPendingOpen; }

private:
    void clearPendingOpen();

    StatusFilterMenuHost* m_attachedPicker = nullptr;
    bool m_hasPendingOpen = false;
    bool m_pendingFocusFirstOption = false;
};

} // namespace vellora
