#pragma once

#include <QAccessible>
#include <QObject>

namespace vellora {

// Gives screen readers `Accessible` (constructed from the widget) for every `Widget`; the first
// call installs it, later calls do nothing.
template<typename Widget, typename Accessible>
void installAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(
            [](const QString& className, QObject* object) -> QAccessibleInterface* {
                if (className == QLatin1String(Widget::staticMetaObject.className()) && object &&
                    object->isWidgetType()) {
                    return new Accessible(static_cast<Widget*>(object));
                }
                return nullptr;
            });
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace vellora
