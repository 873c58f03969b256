#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>

#include <functional>
#include <optional>

namespace vellora {

// What a screen reader gets of a painted item: its name, whether it is selected (none: it cannot
// be), the press action and, when it has one, the action that opens its menu.
struct PaintedItemAccessibility
{
    QString name{};
    std::optional<bool> selected{};
    std::function<void()> press{};
    // Whether the item lists the menu action; `showMenu` may still be empty.
    bool hasMenu = false;
    std::function<void()> showMenu{};
};

// The accessible interface of a painted item, described anew by the item at each question.
class PaintedItemAccessible final : public QAccessibleWidget
{
public:
    using Describe = PaintedItemAccessibility (*)(QWidget& item);

    PaintedItemAccessible(QWidget* item, QAccessible::Role role, Describe describe);

    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& name) override;

private:
    Describe m_describe;
};

// Gives screen readers a PaintedItemAccessible with `role` for every `Item`, described by its
// `accessibility()`; the first call installs it, later calls do nothing.
template<typename Item, QAccessible::Role role>
void installPaintedItemAccessible()
{
    static const bool installed = [] {
        QAccessible::installFactory(
            [](const QString& className, QObject* object) -> QAccessibleInterface* {
                if (className == QLatin1String(Item::staticMetaObject.className()) && object &&
                    object->isWidgetType()) {
                    return new PaintedItemAccessible(
                        static_cast<Item*>(object), role,
                        [](QWidget& item) { return static_cast<Item&>(item).accessibility(); });
                }
                return nullptr;
            });
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace vellora
