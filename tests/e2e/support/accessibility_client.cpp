/*
 * Finds and lists the objects a person can see in the applications on an accessibility bus. Every
 * search and the outline go through shownObjects, which walks the tree level by level from the
 * registry's applications. It sends all reads of a level before waiting for any, drops each object
 * whose state lacks showing together with its subtree, and then flattens what it kept into
 * parent-before-child order. Each query reads only the role or name it compares, and every call
 * walks the tree afresh with nothing kept between calls.
 */
#include "accessibility_client.h"

#include <functional>
#include <stdexcept>
#include <utility>

using namespace Qt::StringLiterals;

namespace vellora::e2e {

namespace {

// Deeper than any widget tree of the program; only a guard against a cycle.
constexpr int maximumDepth = 64;

// Empty when no extents were read, so an outline line then ends at the name; otherwise a 120x30
// rectangle at 10,20 gives " [10,20 120x30]".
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

// An empty role or name in the query matches any value, so a query with both empty matches every
// showing object, the applications included.
bool AccessibleQuery::matches(const QString& nodeRole, const QString& nodeName) const
{
    return (role.isEmpty() || nodeRole == role) && (name.isEmpty() || nodeName == name);
}

QString AccessibleQuery::describe() const
{
    return (role.isEmpty() ? u"any role"_s : role) + u" named "_s +
           (name.isEmpty() ? u"anything"_s : u"'"_s + name + u"'"_s);
}

AccessibilityClient::AccessibilityClient(const QString& address)
    : m_bus(address)
{
    // Construction succeeds only with a live connection, so a failed connection stops the test
    // here instead of leaving every later search empty.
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
    // Only the details the query compares are read; a field not read stays an empty string in
    // Shown, which matches still accepts because the matching query field is empty too.
    for (const Shown& shown :
         shownObjects({.role = !query.role.isEmpty(), .name = !query.name.isEmpty()})) {
        if (query.matches(shown.role, shown.name))
            return shown.node;
    }
    return std::nullopt;
}

std::vector<AccessibleNode> AccessibilityClient::findAll(const AccessibleQuery& query) const
{
    std::vector<AccessibleNode> found;
    // Same walk as find but keeps every match, in parent-before-child order; an empty result also
    // comes from a bus whose reads all failed.
    for (const Shown& shown :
         shownObjects({.role = !query.role.isEmpty(), .name = !query.name.isEmpty()})) {
        if (query.matches(shown.role, shown.name))
            found.push_back(shown.node);
    }
    return found;
}

std::optional<AccessibleNode>
AccessibilityClient::findNamed(const std::function<bool(const QString& name)>& accepts) const
{
    // Only names are read; an object whose name read failed is offered to `accepts` as an empty
    // string.
    for (const Shown& shown : shownObjects({.name = true})) {
        if (accepts(shown.name))
            return shown.node;
    }
    return std::nullopt;
}

QString AccessibilityClient::outline() const
{
    QString text;
    // Each line is indented two spaces per level, so an object three levels below its application
    // starts with six spaces.
    for (const Shown& shown : shownObjects({.role = true, .name = true, .extents = true}))
        text += QString(shown.depth * 2, u' ') + shown.role + u" '"_s + shown.name + u"'"_s +
                extentsText(shown.extents) + u'\n';
    return text;
}

std::vector<AccessibilityClient::Shown> AccessibilityClient::shownObjects(Details details) const
{
    // Every read goes out before the first answer is awaited, a level of the tree at a time: the
    // program answers them back to back instead of waiting for the next question each time, and
    // a walk takes a round trip per level rather than several per object.
    struct Visited
    {
        AccessibleNode node;
        std::optional<PendingRead> role;
        std::optional<PendingRead> name;
        std::optional<PendingRead> extents;
        std::vector<size_t> children;
    };
    std::vector<Visited> visited;
    // Sends the role, name and extents reads asked for without waiting on them and records the
    // node; callers keep the returned index into `visited`, which stays valid as the vector grows,
    // where a reference could be invalidated by a later push_back.
    const auto visit = [&](const AccessibleNode& node) {
        const auto askIf = [&](bool wanted, AccessibleNode::Read read) {
            return wanted ? std::optional(node.ask(read)) : std::nullopt;
        };
        visited.push_back({node,
                           askIf(details.role, AccessibleNode::Read::role),
                           askIf(details.name, AccessibleNode::Read::name),
                           askIf(details.extents, AccessibleNode::Read::extents),
                           {}});
        return visited.size() - 1;
    };

    // An application object is never "showing" itself; its windows are.
    std::vector<size_t> roots;
    // Each entry pairs a kept object's index with its still-pending children read; applications
    // are kept without a state check and their children reads are sent right away.
    std::vector<std::pair<size_t, PendingRead>> level;
    for (const AccessibleNode& application : applications()) {
        roots.push_back(visit(application));
        level.emplace_back(roots.back(), application.ask(AccessibleNode::Read::children));
    }
    // Depth counts levels below the applications; the walk ends when a level keeps no object or
    // after maximumDepth levels, whichever comes first.
    for (int depth = 1; depth <= maximumDepth && !level.empty(); ++depth) {
        struct Candidate
        {
            size_t parent;
            AccessibleNode node;
            PendingRead state;
            PendingRead children;
        };
        std::vector<Candidate> candidates;
        for (const auto& [parent, children] : level) {
            // Waiting on a parent's children answer is the first wait of the level, and by then
            // every read of the previous level is already sent. Each child's state and its own
            // children are asked together, so a hidden child costs an unused children read but no
            // extra round trip.
            for (const AccessibleNode& child : visited[parent].node.childrenIn(children.value()))
                candidates.push_back({parent, child, child.ask(AccessibleNode::Read::state),
                                      child.ask(AccessibleNode::Read::children)});
        }
        // Cleared before refilling with this level's kept objects; the candidates now own the
        // pending children reads that will form the next level.
        level.clear();
        // Objects that are not showing are passed over together with everything inside them.
        for (Candidate& candidate : candidates) {
            // A failed state read decodes to no words, so an object that cannot answer counts as
            // not showing and is dropped with its subtree.
            if (!AccessibleNode::isShowingIn(candidate.state.value()))
                continue;
            const size_t index = visit(candidate.node);
            // Children are added in candidate order, which follows the parent's children answer,
            // so siblings keep the program's order.
            visited[candidate.parent].children.push_back(index);
            level.emplace_back(index, std::move(candidate.children));
        }
    }

    // Parents before their children, siblings in their order.
    std::vector<Shown> shown;
    shown.reserve(visited.size());
    // Depth-first pre-order over the recorded children lists; the pending role, name and extents
    // reads are waited on only here, and a failed read gives an empty string or no extents.
    const std::function<void(size_t, int)> collect = [&](size_t index, int depth) {
        const Visited& object = visited[index];
        shown.push_back(
            {object.node, depth, object.role ? object.role->value().toString() : QString(),
             object.name ? object.name->value().toString() : QString(),
             object.extents ? AccessibleNode::extentsIn(object.extents->value()) : std::nullopt});
        for (const size_t child : object.children)
            collect(child, depth + 1);
    };
    // Applications come in the registry's order at depth 0, each followed by everything showing
    // below it.
    for (const size_t root : roots)
        collect(root, 0);
    return shown;
}

} // namespace vellora::e2e
