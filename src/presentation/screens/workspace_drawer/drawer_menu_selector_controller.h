#pragma once

namespace vellora {

// A drawer row that opens a menu of choices (the theme, the background picture).
class DrawerMenuRow
{
public:
    virtual ~DrawerMenuRow() = default;
    // `focusFirstOption`: the menu's first choice takes the keyboard focus, else the current one.
    virtual void showMenu(bool focusFirstOption) = 0;
};

// The screen's handle on one of the drawer's menu rows, kept for the screen's lifetime. A
// keyboard shortcut may ask for the menu before the drawer has built its row: the request then
// waits and is served once, by the next row that attaches.
class DrawerMenuSelectorController final
{
public:
    // The menu opens at once on the attached row, its first choice focused; else it waits.
    void openMenu();
    void attach(DrawerMenuRow& row);
    // Only the attached row detaches: a newer row may have taken its place.
    void detach(const DrawerMenuRow& row);

    DrawerMenuRow* attachedRow() const { return m_row; }
    bool hasPendingOpen() const { return m_pendingOpen; }

private:
    DrawerMenuRow* m_row = nullptr;
    bool m_pendingOpen = false;
    bool m_pendingFocusFirst = false;
};

} // namespace vellora
