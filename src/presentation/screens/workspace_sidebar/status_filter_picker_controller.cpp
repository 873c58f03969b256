/*
 * Holds a keyboard request to open the status filter menu until a picker attaches, and forwards
 * toggles to the attached picker. attach both records the picker and replays a pending open. So
 * whether toggleMenu comes before or after attach decides if the menu opens at once or on the next
 * show.
 */
#include "presentation/screens/workspace_sidebar/status_filter_picker_controller.h"

namespace vellora {

void ConversationStatusFilterPickerController::toggleMenu()
{
    if (m_hasPendingOpen) {
        clearPendingOpen();
        return;
    }
    if (!m_attachedPicker) {
        m_hasPendingOpen = true;
        // A request that waits always asks for the first option to be focused, as the keyboard
        // command does.
        m_pendingFocusFirstOption = true;
        return;
    }
    if (m_attachedPicker->isFilterMenuOpen()) {
        m_attachedPicker->dismissFilterMenu();
        return;
    }
    clearPendingOpen();
    m_attachedPicker->showFilterMenu(true);
}

void ConversationStatusFilterPickerController::attach(StatusFilterMenuHost& picker)
{
    m_attachedPicker = &picker;
    if (!m_hasPendingOpen)
        return;
    const bool focusFirstOption = m_pendingFocusFirstOption;
    clearPendingOpen();
    picker.showFilterMenu(focusFirstOption);
}

void ConversationStatusFilterPickerController::detach(StatusFilterMenuHost& picker)
{
    if (m_attachedPicker == &picker)
        m_attachedPicker = nullptr;
}

void ConversationStatusFilterPickerController::clearPendingOpen()
{
    m_hasPendingOpen = false;
    m_pendingFocusFirstOption = false;
}

} // namespace vellora
