#include "accessibility_client.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora::e2e {

namespace {

// Deeper than any widget tree of the program; only a guard against a cycle.
constexpr int maximumDepth = 64;

// Walks `node` and the showing objects below it; false once `visit` asked to stop.
bool walkBelow(const AccessibleNode& node, int depth,
               const std::function<bool(const AccessibleNode&, int)>& visit)
{
    if (depth > maximumDepth)
        return true;
    for (const AccessibleNode& child : node.children()) {
        if (!child.isShowing())
            continue;
        if (!visit(child, depth) || !walkBelow(child, depth + 1, visit))
            return false;
    }
    return true;
}

QString extentsText(const std::optional<QRect>& extents)
{
    if (!extents)
        return {};
    return u" [%1,%2 %3x%4]"_s.arg(extents->x())
        .arg(extents->y())
        .arg(extents->width())
        .arg(extents->height());
}

} // namespace

bool AccessibleQuery::matches(const AccessibleNode& node) const
{
    return (role.isEmpty() || node.role() == role) && (name.isEmpty() || node.name() == name);
}

QString AccessibleQuery::describe() const
{
    return (role.isEmpty() ? u"any role"_s : role) + u" named "_s +
           (name.isEmpty() ? u"anything"_s : u"'"_s + name + u"'"_s);
}

AccessibilityClient::AccessibilityClient(const QString& address)
    : m_bus(address)
{
    if (!m_bus.isConnected())
        throw std::runtime_error("cannot connect to the accessibility bus");
}

std::vector<AccessibleNode> AccessibilityClient::applications() const
{
    // The registry's desktop object has the applications as its children.
    return AccessibleNode(m_bus.connection(), u"org.a11y.atspi.Registry"_s,
                          u"/org/a11y/atspi/accessible/root"_s)
        .children();
}

std::optional<AccessibleNode> AccessibilityClient::find(const AccessibleQuery& query) const
{
    std::optional<AccessibleNode> found;
    walk([&](const AccessibleNode& node, int) {
        if (query.matches(node))
            found = node;
        return !found;
    });
    return found;
}

std::vector<AccessibleNode> AccessibilityClient::findAll(const AccessibleQuery& query) const
{
    std::vector<AccessibleNode> found;
    walk([&](const AccessibleNode& node, int) {
        if (query.matches(node))
            found.push_back(node);
        return true;
    });
    return found;
}

QString AccessibilityClient::outline() const
{
    QString text;
    walk([&](const AccessibleNode& node, int depth) {
        text += QString(depth * 2, u' ') + node.summary() + extentsText(node.extents()) + u'\n';
        return true;
    });
    return text;
}

void AccessibilityClient::walk(
    const std::function<bool(const AccessibleNode&, int depth)>& visit) const
{
    // An application object is never "showing" itself; its windows are.
    for (const AccessibleNode& application : applications()) {
        if (!visit(application, 0) || !walkBelow(application, 1, visit))
            return;
    }
}

} // namespace vellora::e2e
