/*
 * Sends one X window the close request a window manager's close button would send, over a new xcb
 * connection for each call. requestClose parses the decimal window id, connects to the stored
 * display, interns WM_PROTOCOLS and WM_DELETE_WINDOW, checks that the window lists
 * WM_DELETE_WINDOW, then sends the client message and waits for the server to accept it. Each
 * failure throws std::runtime_error, and the unique_ptr holders free the connection and every
 * reply on all paths, throws included.
 */
#include "window_manager_requests.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace vellora::e2e {

namespace {

// Lets Connection close the display on any exit from requestClose, including the throws from
// fail().
struct ConnectionCloser
{
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

// Replies are allocated by xcb and freed with free().
template<typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

[[noreturn]] void fail(const std::string& message)
{
    throw std::runtime_error(message);
}

xcb_atom_t atom(xcb_connection_t* connection, const std::string& name)
{
    // only_if_exists is 0, so the server creates the atom when no client has named it yet; the
    // reply call blocks until the server answers.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, uint16_t(name.size()), name.c_str());
    const ReplyPointer<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    if (!reply)
        fail("cannot look up the X atom " + name);
    return reply->atom;
}

// Whether the window lists `protocol` in its WM_PROTOCOLS.
bool takesProtocol(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t protocols,
                   xcb_atom_t protocol)
{
    // The length argument counts 32-bit units, so at most 64 listed protocols are read and any
    // listed after them are not seen.
    constexpr uint32_t maximumAtoms = 64;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, protocols, XCB_ATOM_ATOM, 0, maximumAtoms);
    const ReplyPointer<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    // A window without WM_PROTOCOLS gives a reply with format 0, so it counts as not taking the
    // protocol.
    if (!reply || reply->format != 32)
        return false;
    const auto* listed = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes: three listed atoms give 12 bytes, 12 / 4 = 3 entries.
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    for (int index = 0; index < count; ++index) {
        if (listed[index] == protocol)
            return true;
    }
    return false;
}

} // namespace

WindowManagerRequests::WindowManagerRequests(const QString& display)
    : m_display(display)
{}

void WindowManagerRequests::requestClose(const QString& window) const
{
    bool isNumber = false;
    // Parses base 10, as xdotool prints ids; "abc" or "-5" leave isNumber false.
    const auto id = xcb_window_t(window.toUInt(&isNumber));
    if (!isNumber)
        fail("not an X window id: " + window.toStdString());
    // The connection is closed when `connection` leaves scope, after the send has been checked.
    const Connection connection(xcb_connect(m_display.toLocal8Bit().constData(), nullptr));
    if (xcb_connection_has_error(connection.get()))
        fail("cannot connect to the X display " + m_display.toStdString());

    const xcb_atom_t protocols = atom(connection.get(), "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(connection.get(), "WM_DELETE_WINDOW");
    if (!takesProtocol(connection.get(), id, protocols, deleteWindow))
        fail("the window " + window.toStdString() + " does not take WM_DELETE_WINDOW");

    // As the window manager sends it: to the window itself, with no event mask, so that only
    // its client gets it.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = protocols;
    message.data.data32[0] = deleteWindow;
    message.data.data32[1] = XCB_CURRENT_TIME;
    // The checked send lets xcb_request_check flush the request and wait for the server's answer,
    // so a window that no longer exists is reported here rather than lost.
    const xcb_void_cookie_t sent = xcb_send_event_checked(
        connection.get(), 0, id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    const ReplyPointer<xcb_generic_error_t> error(xcb_request_check(connection.get(), sent),
                                                  &std::free);
    if (error)
        fail("cannot send WM_DELETE_WINDOW to the window " + window.toStdString());
}

} // namespace vellora::e2e
