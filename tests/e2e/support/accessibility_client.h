#pragma once

#include "accessible_node.h"
#include "bus_connection.h"

#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vellora::e2e {

// What to look for: an exact accessible name and a role name (`accessible_role`); an empty
// field matches anything.
struct AccessibleQuery
{
    QString name;
    QString role;

    bool matches(const QString& nodeRole, const QString& nodeName) const;
    QString describe() const;
};

// Reads the applications on an accessibility bus. Searches see what a person sees: objects
// that are not showing are passed over together with everything inside them.
class AccessibilityClient
{
public:
    // Throws std::runtime_error when the bus cannot be reached.
    explicit AccessibilityClient(const QString& address);

    std::vector<AccessibleNode> applications() const;

    // The first showing object that matches, in tree order (parents before their children).
    std::optional<AccessibleNode> find(const AccessibleQuery& query) const;
    std::vector<AccessibleNode> findAll(const AccessibleQuery& query) const;

    // The first showing object, in tree order, whose name `accepts`.
    std::optional<AccessibleNode>
    findNamed(const std::function<bool(const QString& name)>& accepts) const;

    // The showing objects as an indented outline of roles, names and extents, for a failure.
    QString outline() const;

private:
    // A showing object with what the walk read of it.
    struct Shown
    {
        AccessibleNode node;
        int depth = 0;
        QString role;
        QString name;
        std::optional<QRect> extents;
    };
    struct Details
    {
        bool role = false;
        bool name = false;
        bool extents = false;
    };
    // The applications and the showing objects below them, parents before their children, with
    // the details asked for.
    std::vector<Shown> shownObjects(Details details) const;

    BusConnection m_bus;
};

} // namespace vellora::e2e
