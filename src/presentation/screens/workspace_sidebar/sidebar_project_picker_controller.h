#pragma once

namespace vellora {

// What the controller asks of the project picker it is attached to.
class ProjectPickerMenuHost
{
public:
    virtual ~ProjectPickerMenuHost() = default;

    virtual bool isMenuOpen() const = 0;
    // Opens the project menu; does nothing while the picker is not laid out.
    virtual void showMenu() = 0;
    // Closes the open menu without a choice.
    virtual void dismissMenu() = 0;
};

// The handle through which the project menu is opened from outside the picker (the keyboard
// shortcut). It outlives the picker: a toggle sent while no picker is shown waits until one
// attaches, so the menu opens as soon as the sidebar is back.
class SidebarProjectPickerController
{
public:
    // Opens the menu, or closes it while it is open. While no picker is attached the open waits;
    // a second toggle before one attaches cancels it.
    void toggleMenu();

    // Called by the picker when it is shown; opens a menu that was waiting.
    void attach(ProjectPickerMenuHost& host);
    // Called by the picker when it goes away; forgets it only when it is the attached one.
    void detach(const ProjectPickerMenuHost& host);

    bool isAttached() const { return m_host != nullptr; }
    bool hasPendingOpen() const { return m_pendingOpen; }

private:
    ProjectPickerMenuHost* m_host = nullptr;
    bool m_pendingOpen = false;
};

} // namespace vellora
