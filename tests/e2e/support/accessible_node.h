#pragma once

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QRect>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>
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

// A read sent to the program without waiting for its answer, so that a walk of the tree can have
// a whole level's reads under way at once instead of one round trip after another.
class PendingRead
{
public:
    explicit PendingRead(QDBusPendingCall call)
        : m_call(std::move(call))
    {}

    // Waits for the answer: its first value (a property's value unwrapped), or an invalid one
    // when the program could not answer.
    QVariant value() const;

private:
    // waitForFinished() is not const, though it changes nothing the reader sees.
    mutable QDBusPendingCall m_call;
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

    // The reads a walk of the tree sends ahead, and what their answers say.
    enum class Read
    {
        children,
        state,
        role,
        name,
        extents,
    };
    PendingRead ask(Read read) const;
    std::vector<AccessibleNode> childrenIn(const QVariant& childrenAnswer) const;
    static bool isShowingIn(const QVariant& stateAnswer);
    static std::optional<QRect> extentsIn(const QVariant& extentsAnswer);

private:
    // A property of one of the object's interfaces; invalid when the object cannot answer.
    QVariant property(const QString& interface, const QString& name) const;
    bool hasState(int state) const;

    QDBusConnection m_bus;
    QString m_service;
    QString m_path;
};

} // namespace vellora::e2e
