#include "presentation/widgets/context_menu_without_select_all.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace vellora {

namespace {

// An entry's label without its mnemonic and the shortcut the toolkit writes after a tab.
QString plainLabel(const QAction* action)
{
    QString label = action->text().section(u'\t', 0, 0);
    label.remove(u'&');
    return label;
}

bool isSelectAll(const QAction* action)
{
    // Newer toolkits name their standard entries; older ones are known by their (translated)
    // label.
    if (action->objectName() == QLatin1StringView("select-all"))
        return true;
    const QString label = plainLabel(action);
    return label == QCoreApplication::translate("QLineEdit", "Select All").remove(u'&') ||
           label == QCoreApplication::translate("QWidgetTextControl", "Select All").remove(u'&');
}

std::unique_ptr<QMenu> withoutSelectAll(QMenu* standard)
{
    std::unique_ptr<QMenu> menu(standard);
    for (QAction* action : menu->actions()) {
        if (isSelectAll(action))
            menu->removeAction(action);
    }
    // Select All closes the standard menu; the separator before it would be left at the end.
    while (!menu->actions().isEmpty() && menu->actions().constLast()->isSeparator())
        menu->removeAction(menu->actions().constLast());
    return menu;
}

// `widget` reports the position of the request; `anchor` maps it on the screen (a scroll area's
// viewport for the multi-line fields).
template<typename Field>
void install(Field& field, QWidget& anchor)
{
    field.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&field, &QWidget::customContextMenuRequested, &field,
                     [&field, &anchor](const QPoint& position) {
                         QMenu* menu = buildContextMenuWithoutSelectAll(field).release();
                         menu->setAttribute(Qt::WA_DeleteOnClose);
                         menu->popup(anchor.mapToGlobal(position));
                     });
}

} // namespace

std::unique_ptr<QMenu> buildContextMenuWithoutSelectAll(QLineEdit& field)
{
    return withoutSelectAll(field.createStandardContextMenu());
}

std::unique_ptr<QMenu> buildContextMenuWithoutSelectAll(QTextEdit& field)
{
    return withoutSelectAll(field.createStandardContextMenu());
}

std::unique_ptr<QMenu> buildContextMenuWithoutSelectAll(QPlainTextEdit& field)
{
    return withoutSelectAll(field.createStandardContextMenu());
}

void installContextMenuWithoutSelectAll(QLineEdit& field)
{
    install(field, field);
}

void installContextMenuWithoutSelectAll(QTextEdit& field)
{
    install(field, *field.viewport());
}

void installContextMenuWithoutSelectAll(QPlainTextEdit& field)
{
    install(field, *field.viewport());
}

} // namespace vellora
