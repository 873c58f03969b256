#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>

namespace vellora::e2e {

// Input on an X display through xdotool, as a person's keyboard and mouse give it (XTEST
// events, not events posted into the program). Key names are X keysym names: "ctrl+shift+n",
// "Return", "Control_L", "Escape", "BackSpace". A failed xdotool call throws std::runtime_error.
class XInput
{
public:
    explicit XInput(const QString& display);

    // One or more chords separated by spaces, pressed and released in turn.
    void keys(const QString& chords) const;
    // Printable ASCII, tabs and line feeds (else throws std::invalid_argument): xdotool
    // silently drops characters the server's keyboard map cannot reach.
    void type(const QString& text) const;
    // Holds a key until `keyUp`; a chord ("ctrl+a") holds all its keys.
    void keyDown(const QString& key) const;
    void keyUp(const QString& key) const;
    // Taps a key and presses it again at once, holding it until `keyUp`: one xdotool run, so a
    // busy machine cannot stretch the pause between the two.
    void tapAndHold(const QString& key) const;

    void moveMouse(QPoint screenPoint) const;
    void click(QPoint screenPoint, int button = 1) const;
    // Presses the left button at `from`, moves through `to` and releases it there.
    void drag(QPoint from, QPoint to) const;
    // Turns the wheel by `notches` over the point: down (towards the end of a list) when
    // positive, up when negative.
    void turnWheel(QPoint screenPoint, int notches) const;

    // The first visible window of the X class, or nothing while there is none.
    std::optional<QString> visibleWindowOfClass(const QString& windowClass) const;
    void focusWindow(const QString& window) const;
    std::optional<QString> focusedWindow() const;

private:
    // Moves the pointer there and waits until it is there. xdotool's own wait never ends in
    // time for a pointer already at the point, so that move is left out.
    QStringList moveTo(QPoint screenPoint) const;
    // xdotool's standard output; throws when it fails and `mayFail` is false.
    QString run(const QStringList& arguments, bool mayFail = false) const;

    QString m_display;
};

} // namespace vellora::e2e
