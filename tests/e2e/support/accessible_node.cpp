/*
 * Reads one object of an accessibility tree over D-Bus. Every read is an asynchronous method call
 * wrapped in a PendingRead: the single-value getters send and wait at once, while ask returns the
 * call unwaited so a caller can send many reads before decoding their answers with childrenIn,
 * isShowingIn or extentsIn. A failed or empty reply becomes an invalid QVariant, which each getter
 * and decoder turns into an empty string or list, false, or no value. Nothing is cached, so each
 * getter asks the program again.
 */
#include "accessible_node.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

using namespace Qt::StringLiterals;

namespace vellora::e2e {

namespace {

// Bounds each call; a program that does not answer in time gives a failed reply, treated like any
// other failure.
constexpr int readTimeoutMs = 3000;

const QString accessibleInterface = u"org.a11y.atspi.Accessible"_s;
const QString propertiesInterface = u"org.freedesktop.DBus.Properties"_s;

// AtspiStateType values.
constexpr int stateEditable = 7;
constexpr int stateExpanded = 10;
constexpr int stateFocused = 12;
constexpr int stateSelected = 23;
constexpr int stateShowing = 25;

// AtspiCoordType: relative to the screen.
constexpr uint screenCoordinates = 0;

// Builds the method call and sends it without blocking; the returned call is waited on only when
// its value is asked for.
QDBusPendingCall send(const QDBusConnection& bus, const QString& service, const QString& path,
                      const QString& interface, const QString& method,
                      const QVariantList& arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    return bus.asyncCall(call, readTimeoutMs);
}

// The reply's first value, or an invalid one when the call failed.
QVariant firstValue(const QDBusConnection& bus, const QString& service, const QString& path,
                    const QString& interface, const QString& method,
                    const QVariantList& arguments = {})
{
    return PendingRead(send(bus, service, path, interface, method, arguments)).value();
}

// An invalid answer casts to an empty list, so every state reads as absent.
bool hasStateIn(const QVariant& stateAnswer, int state)
{
    // au: the state set as two 32-bit words.
    const auto words = qdbus_cast<QList<uint>>(stateAnswer);
    // For state 25 the word is 25 / 32 = 0 and the bit is 25 % 32 = 25, so the test is bit 1u <<
    // 25 of the first word; an answer with too few words also reads as absent.
    const qsizetype word = state / 32;
    return word < words.size() && (words.at(word) & (1u << (state % 32))) != 0;
}

} // namespace

QVariant PendingRead::value() const
{
    // Blocks until the reply or the timeout; a second call to value does not wait again and
    // decodes the same reply.
    m_call.waitForFinished();
    const QDBusMessage reply = m_call.reply();
    // Error replies and replies without arguments both become an invalid QVariant, the one failure
    // signal every caller tests for.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const QVariant first = reply.arguments().constFirst();
    // Properties.Get answers with a variant wrapping the value, unwrapped here so that callers see
    // the name as a plain string; other methods' answers pass through unchanged.
    if (first.metaType() == QMetaType::fromType<QDBusVariant>())
        return first.value<QDBusVariant>().variant();
    return first;
}

AccessibleNode::AccessibleNode(const QDBusConnection& bus, const QString& service,
                               const QString& path)
    : m_bus(bus)
    , m_service(service)
    , m_path(path)
{}

QString AccessibleNode::name() const
{
    return property(accessibleInterface, u"Name"_s).toString();
}

QString AccessibleNode::description() const
{
    return property(accessibleInterface, u"Description"_s).toString();
}

QString AccessibleNode::role() const
{
    return ask(Read::role).value().toString();
}

std::vector<AccessibleNode> AccessibleNode::children() const
{
    return childrenIn(ask(Read::children).value());
}

std::vector<AccessibleNode> AccessibleNode::childrenIn(const QVariant& value) const
{
    std::vector<AccessibleNode> nodes;
    // A failed GetChildren gives an invalid answer that cannot convert, so the object is treated
    // as having no children.
    if (!value.canConvert<QDBusArgument>())
        return nodes;
    // a(so): the bus name and object path of every child.
    const auto argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString service;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> service >> path;
        argument.endStructure();
        // Each child is read over this node's own bus connection.
        nodes.emplace_back(m_bus, service, path.path());
    }
    argument.endArray();
    return nodes;
}

bool AccessibleNode::isShowing() const
{
    return hasState(stateShowing);
}

bool AccessibleNode::isFocused() const
{
    return hasState(stateFocused);
}

bool AccessibleNode::isEditable() const
{
    return hasState(stateEditable);
}

bool AccessibleNode::isExpanded() const
{
    return hasState(stateExpanded);
}

bool AccessibleNode::isSelected() const
{
    return hasState(stateSelected);
}

std::optional<QRect> AccessibleNode::extents() const
{
    return extentsIn(ask(Read::extents).value());
}

// The answer is four 32-bit ints read in the order x, y, width, height; an invalid answer gives no
// rectangle rather than an empty one at the origin.
std::optional<QRect> AccessibleNode::extentsIn(const QVariant& value)
{
    if (!value.canConvert<QDBusArgument>())
        return std::nullopt;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    const auto argument = value.value<QDBusArgument>();
    argument.beginStructure();
    argument >> x >> y >> width >> height;
    argument.endStructure();
    return QRect(x, y, width, height);
}

std::optional<QString> AccessibleNode::text() const
{
    // Offsets 0 and -1 ask for the whole text; an object without the Text interface answers with
    // an error, which gives no text rather than an empty one.
    const QVariant value =
        firstValue(m_bus, m_service, m_path, u"org.a11y.atspi.Text"_s, u"GetText"_s, {0, -1});
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

std::optional<AccessibleValue> AccessibleNode::value() const
{
    const QString valueInterface = u"org.a11y.atspi.Value"_s;
    // Three separate blocking Get calls, one after another.
    const QVariant current = property(valueInterface, u"CurrentValue"_s);
    const QVariant minimum = property(valueInterface, u"MinimumValue"_s);
    const QVariant maximum = property(valueInterface, u"MaximumValue"_s);
    // All three must answer, so an object without the Value interface gives no value instead of
    // zeros.
    if (!current.isValid() || !minimum.isValid() || !maximum.isValid())
        return std::nullopt;
    return AccessibleValue{current.toDouble(), minimum.toDouble(), maximum.toDouble()};
}

QString AccessibleNode::summary() const
{
    // Two blocking reads, role then name; when the object is gone both are empty and the result is
    // " ''".
    return role() + u" '"_s + name() + u"'"_s;
}

// Sends only, so the call is still under way when this returns. The name is read through
// Properties.Get, whose variant-wrapped answer PendingRead::value unwraps; extents are asked in
// screen coordinates.
PendingRead AccessibleNode::ask(Read read) const
{
    switch (read) {
    case Read::children:
        return PendingRead(send(m_bus, m_service, m_path, accessibleInterface, u"GetChildren"_s));
    case Read::state:
        return PendingRead(send(m_bus, m_service, m_path, accessibleInterface, u"GetState"_s));
    case Read::role:
        return PendingRead(send(m_bus, m_service, m_path, accessibleInterface, u"GetRoleName"_s));
    case Read::name:
        return PendingRead(send(m_bus, m_service, m_path, propertiesInterface, u"Get"_s,
                                {accessibleInterface, u"Name"_s}));
    case Read::extents:
        return PendingRead(send(m_bus, m_service, m_path, u"org.a11y.atspi.Component"_s,
                                u"GetExtents"_s, {QVariant::fromValue(screenCoordinates)}));
    }
    // Every enumerator returns above; this marks the end of the switch as unreachable for the
    // compiler.
    Q_UNREACHABLE();
}

// Decodes a state answer already received, so a walk tests showing without another round trip.
bool AccessibleNode::isShowingIn(const QVariant& stateAnswer)
{
    return hasStateIn(stateAnswer, stateShowing);
}

QVariant AccessibleNode::property(const QString& interface, const QString& name) const
{
    // A blocking read; a property the object lacks answers with an error and so gives an invalid
    // value.
    return firstValue(m_bus, m_service, m_path, propertiesInterface, u"Get"_s, {interface, name});
}

bool AccessibleNode::hasState(int state) const
{
    // Each state test is its own GetState round trip, so testing several states asks several
    // times.
    return hasStateIn(ask(Read::state).value(), state);
}

} // namespace vellora::e2e
