#pragma once

#include <QTimer>
#include <QWidget>

namespace vellora {

// When a picker hands itself to its controller.
enum class PickerAttachMoment
{
    // After each show: the picker shown last is the one the keyboard opens.
    everyShow,
    // After the first show only: the picker keeps the controller until it goes.
    firstShow,
};

// A picker's link to the controller that opens its menu from the keyboard. The picker attaches
// a frame after it shows, once it has its place, so that a menu asked for while no picker was
// attached opens beside it; it detaches when it is given another controller and when it goes.
// `Host` is the interface the controller drives, `Controller` has `attach(Host&)` and
// `detach(Host&)`.
template<typename Controller, typename Host>
class PickerControllerLink
{
public:
    PickerControllerLink(Host& host, QWidget& picker,
                         PickerAttachMoment moment = PickerAttachMoment::everyShow)
        : m_host(host)
        , m_picker(picker)
        , m_moment(moment)
    {}
    ~PickerControllerLink() { detach(); }
    PickerControllerLink(const PickerControllerLink&) = delete;
    PickerControllerLink& operator=(const PickerControllerLink&) = delete;

    Controller* controller() const { return m_controller; }

    // None leaves the picker without one; the controller must outlive the picker.
    void setController(Controller* controller)
    {
        if (controller == m_controller)
            return;
        detach();
        m_controller = controller;
        if (m_controller && isPlaced())
            m_controller->attach(m_host);
    }

    // From the picker's showEvent.
    void pickerShown()
    {
        if (m_moment == PickerAttachMoment::firstShow && m_shown)
            return;
        m_shown = true;
        QTimer::singleShot(0, &m_picker, [this] {
            if (m_controller && (m_moment == PickerAttachMoment::firstShow || m_picker.isVisible()))
                m_controller->attach(m_host);
        });
    }

    // The picker's destructor calls it before it closes its menu.
    void detach()
    {
        if (m_controller)
            m_controller->detach(m_host);
        m_controller = nullptr;
    }

private:
    bool isPlaced() const
    {
        return m_moment == PickerAttachMoment::everyShow ? m_picker.isVisible() : m_shown;
    }

    Host& m_host;
    QWidget& m_picker;
    PickerAttachMoment m_moment;
    Controller* m_controller = nullptr;
    bool m_shown = false;
};

} // namespace vellora
