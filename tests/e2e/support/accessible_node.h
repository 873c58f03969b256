#pragma once

#include <QDBusConnection>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

namespace vellora::e2e {

// Role names as the accessibility bus gives them (GetRoleName), for the roles Qt gives widgets.
namespace accessible_role {
inline const QString checkBox = QStringLiteral("check box");
inline const QString frame = QStringLiteral("frame");
inline const QString label = QStringLiteral("label");
inline const QString listItem = QStringLiteral("list item");
inline const QString pageTab = QStringLiteral("page tab");
inline const QString pushButton = QStringLiteral("push button");
inline const QString scrollBar = QStringLiteral("scroll bar");
inline const QString text = QStringLiteral("text");
} // namespace accessible_role

// What an object with the Value interface shows: a scroll bar's offset and range.
struct AccessibleValue
{
    double current = 0;
    double minimum = 0;
    double maximum = 0;
};

// One object of the program's accessibility tree, read over the accessibility bus. Every read
// asks the program anew; a read the program cannot answer (the widget is gone, the program
// ended) gives the empty value, so a wait that polls simply goes on.
class AccessibleNode
{
public:
    AccessibleNode(const QDBusConnection& bus, const QString& service, const QString& path);

    QString service() const { return m_service; }
    QString path() const { return m_path; }

    // Qt gives the widget's accessibleName (else what the widget says, as a label's text).
    QString name() const;
    // Qt gives the widget's accessibleDescription, else its tool tip.
    QString description() const;
    QString role() const;
    std::vector<AccessibleNode> children() const;

    // On screen: shown, and inside a shown window.
    bool isShowing() const;
    bool isFocused() const;
    bool isEditable() const;
    // A group head whose group shows.
    bool isExpanded() const;
    // A tab or list item that stands for what is shown.
    bool isSelected() const;

    // In screen coordinates, the ones xdotool moves the pointer in.
    std::optional<QRect> extents() const;
    // The whole text of an object with the Text interface (text fields, editors).
    std::optional<QString> text() const;
    // The value of an object with the Value interface (scroll bars, sliders).
    std::optional<AccessibleValue> value() const;

    // "role 'name'", for messages.
    QString summary() const;

private:
    // A property of one of the object's interfaces; invalid when the object cannot answer.
    QVariant property(const QString& interface, const QString& name) const;
    bool hasState(int state) const;

    QDBusConnection m_bus;
    QString m_service;
    QString m_path;
};

} // namespace vellora::e2e
