/*
 * Turns each input action or window query into a separate xdotool process, with DISPLAY set to
 * this object's display. Pointer actions put the arguments from moveTo in front of their own, so a
 * move plus a click, drag or wheel turn runs as one xdotool command line of chained subcommands.
 * run is the only place a process starts: it waits up to 20 s, kills a hung call, and throws on
 * failure unless the caller passes mayFail, which the queries use to turn a failure into an empty
 * result.
 */
#include "x_input.h"

#include "e2e_tools.h"

#include <QProcess>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora::e2e {

namespace {

// Only a guard against a hung call.
constexpr int xdotoolTimeoutMs = 20'000;

// A short pause between typed keys: the program sees each key as its own event, as when a
// person types.
const QString typingDelayMs = u"12"_s;

QStringList pointArguments(QPoint point)
{
    return {QString::number(point.x()), QString::number(point.y())};
}

} // namespace

XInput::XInput(const QString& display)
    : m_display(display)
{}

void XInput::keys(const QString& chords) const
{
    // Empty parts are dropped, so "ctrl+a  Return" gives the two chords "ctrl+a" and "Return".
    run(QStringList{u"key"_s, u"--"_s} + chords.split(u' ', Qt::SkipEmptyParts));
}

void XInput::type(const QString& text) const
{
    // xdotool silently drops a character the server's keyboard map cannot reach (an "é"
    // vanished on the US map), and a test would compare against text the program never got.
    const bool keyboardText = std::all_of(text.cbegin(), text.cend(), [](QChar character) {
        // 0x20 to 0x7e is printable ASCII; DEL (0x7f) and every character above it, such as "é",
        // make the call throw.
        return character == u'\n' || character == u'\t' ||
               (character.unicode() >= 0x20 && character.unicode() < 0x7f);
    });
    if (!keyboardText)
        throw std::invalid_argument("type() takes printable ASCII, tabs and line feeds only");
    run({u"type"_s, u"--delay"_s, typingDelayMs, u"--"_s, text});
}

void XInput::keyDown(const QString& key) const
{
    run({u"keydown"_s, u"--"_s, key});
}

void XInput::keyUp(const QString& key) const
{
    run({u"keyup"_s, u"--"_s, key});
}

void XInput::tapAndHold(const QString& key) const
{
    // The tap and the second press are chained subcommands of a single process.
    run({u"key"_s, key, u"keydown"_s, key});
}

void XInput::moveMouse(QPoint screenPoint) const
{
    // moveTo returns nothing when the pointer already sits there; then no xdotool process starts
    // at all.
    const QStringList move = moveTo(screenPoint);
    if (!move.isEmpty())
        run(move);
}

void XInput::click(QPoint screenPoint, int button) const
{
    run(moveTo(screenPoint) + QStringList{u"click"_s, QString::number(button)});
}

void XInput::drag(QPoint from, QPoint to) const
{
    // From (100,100) to (300,200) the middle is (200,150), so the pointer moves in two steps while
    // the button is held.
    const QPoint middle = (from + to) / 2;
    run(moveTo(from) + QStringList{u"mousedown"_s, u"1"_s} + moveTo(middle) + moveTo(to) +
        QStringList{u"mouseup"_s, u"1"_s});
}

void XInput::turnWheel(QPoint screenPoint, int notches) const
{
    // X gives the wheel as buttons: 4 turns it up, 5 down.
    const QString button = notches < 0 ? u"4"_s : u"5"_s;
    // Minus 3 notches give "click --repeat 3 4"; 0 notches give a repeat count of 0.
    run(moveTo(screenPoint) +
        QStringList{u"click"_s, u"--repeat"_s, QString::number(std::abs(notches)), button});
}

QStringList XInput::moveTo(QPoint screenPoint) const
{
    // "X=12\nY=34\nSCREEN=0\nWINDOW=56"
    const QStringList location = run({u"getmouselocation"_s, u"--shell"_s}).split(u'\n');
    // The location is compared line by line, so "X=12" must match a whole line: X=120 does not
    // count as 12.
    if (location.contains(u"X=%1"_s.arg(screenPoint.x())) &&
        location.contains(u"Y=%1"_s.arg(screenPoint.y())))
        return {};
    return QStringList{u"mousemove"_s, u"--sync"_s} + pointArguments(screenPoint);
}

std::optional<QString> XInput::visibleWindowOfClass(const QString& windowClass) const
{
    // With mayFail, a search that finds nothing yields empty output and so nullopt; ids come one
    // per line and the first is taken.
    const QString windows = run({u"search"_s, u"--onlyvisible"_s, u"--class"_s, windowClass}, true);
    const QStringList ids = windows.split(u'\n', Qt::SkipEmptyParts);
    if (ids.isEmpty())
        return std::nullopt;
    return ids.constFirst();
}

void XInput::focusWindow(const QString& window) const
{
    run({u"windowfocus"_s, window});
}

std::optional<QString> XInput::focusedWindow() const
{
    // Fails while the focus follows the pointer (no window holds it).
    const QString window = run({u"getwindowfocus"_s}, true).trimmed();
    if (window.isEmpty())
        return std::nullopt;
    return window;
}

QString XInput::run(const QStringList& arguments, bool mayFail) const
{
    QProcess xdotool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Replaces any DISPLAY inherited from the test's environment.
    environment.insert(u"DISPLAY"_s, m_display);
    xdotool.setProcessEnvironment(environment);
    xdotool.start(E2eTools::found().xdotool, arguments);
    const bool finished = xdotool.waitForFinished(xdotoolTimeoutMs);
    if (!finished) {
        // After kill, the wait lets the process end before the QProcess goes away; finished stays
        // false, so the call counts as failed.
        xdotool.kill();
        xdotool.waitForFinished();
    }
    const bool succeeded =
        finished && xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
    if (!succeeded && !mayFail) {
        throw std::runtime_error(QString(u"xdotool "_s + arguments.join(u' ') + u" failed: "_s +
                                         QString::fromLocal8Bit(xdotool.readAllStandardError()))
                                     .toStdString());
    }
    // A tolerated failure returns an empty string, so a caller cannot tell it from a run that
    // printed nothing.
    return succeeded ? QString::fromLocal8Bit(xdotool.readAllStandardOutput()) : QString();
}

} // namespace vellora::e2e
