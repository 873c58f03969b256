/*
 * Tests the text-field context menu builder, which must keep Cut, Copy and Paste but drop Select
 * All and leave no separator at the end, on QLineEdit, QTextEdit and QPlainTextEdit. entriesOf
 * turns a menu into a list of bare labels, and expectStandardEntriesButSelectAll checks that list.
 * The first test builds menus directly. The second installs the menu on real fields in a shown
 * window, sends each one a context-menu event and inspects the popup that opens.
 */
#include "presentation/widgets/context_menu_without_select_all.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// The labels without mnemonics and shortcuts; "-" for a separator.
QStringList entriesOf(const QMenu& menu)
{
    QStringList names;
    for (const QAction* action : menu.actions()) {
        // For an action text such as "&Copy\tCtrl+C", section keeps "&Copy", and removing '&'
        // leaves "Copy". The list keeps one entry per action, separators included, so its indices
        // match menu.actions().
        QString label = action->isSeparator() ? u"-"_s : action->text().section(u'\t', 0, 0);
        names.append(label.remove(u'&'));
    }
    return names;
}

void expectStandardEntriesButSelectAll(const QMenu& menu)
{
    const QStringList entries = entriesOf(menu);
    for (const QString& wanted : {u"Cut"_s, u"Copy"_s, u"Paste"_s})
        EXPECT_TRUE(entries.contains(wanted)) << entries.join(u'|').toStdString();
    EXPECT_FALSE(entries.contains(u"Select All"_s)) << entries.join(u'|').toStdString();
    // Stops the test here on an empty list, because constLast must not be called on an empty list.
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_NE(entries.constLast(), u"-"_s) << "no separator left at the end";
}

TEST(ContextMenuWithoutSelectAllTest, FieldsKeepTheirStandardEntriesButSelectAll)
{
    QLineEdit line(u"rename me"_s);
    line.setSelection(0, 6);
    // What the toolkit gives would have offered it.
    EXPECT_TRUE(entriesOf(*std::unique_ptr<QMenu>(line.createStandardContextMenu()))
                    .contains(u"Select All"_s));
    // The selection of "rename" makes Cut and Copy applicable, so the menu is checked in the state
    // where the stock menu showed Select All.
    expectStandardEntriesButSelectAll(*buildContextMenuWithoutSelectAll(line));

    QTextEdit rich;
    rich.setPlainText(u"notes"_s);
    rich.selectAll();
    expectStandardEntriesButSelectAll(*buildContextMenuWithoutSelectAll(rich));

    QPlainTextEdit plain(u"notes"_s);
    plain.selectAll();
    expectStandardEntriesButSelectAll(*buildContextMenuWithoutSelectAll(plain));

    // Entries follow the selection as the toolkit decides: nothing selected, nothing to copy.
    line.deselect();
    const auto unselected = buildContextMenuWithoutSelectAll(line);
    // indexOf gives -1 when "Copy" is missing, so the ASSERT stops the test before
    // actions().at(-1). The index is valid for actions() because entriesOf keeps one entry per
    // action.
    const qsizetype copy = entriesOf(*unselected).indexOf(u"Copy"_s);
    ASSERT_GE(copy, 0);
    EXPECT_FALSE(unselected->actions().at(copy)->isEnabled());
}

TEST(ContextMenuWithoutSelectAllTest, TheInstalledMenuOpensWhereTheUserAsks)
{
    QWidget window;
    auto* line = new QLineEdit(u"rename me"_s, &window);
    auto* notes = new QPlainTextEdit(u"some notes"_s, &window);
    notes->move(0, 40);
    installContextMenuWithoutSelectAll(*line);
    installContextMenuWithoutSelectAll(*notes);
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const struct
    {
        QWidget* field;
        QWidget* receiver;
    } cases[] = {{line, line}, {notes, notes->viewport()}};
    for (const auto& c : cases) {
        const QPoint at(10, 8);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, c.receiver->mapToGlobal(at));
        QApplication::sendEvent(c.receiver, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << c.field->metaObject()->className();
        EXPECT_EQ(menu->parent(), c.field);
        expectStandardEntriesButSelectAll(*menu);
        // The popup must open at the event's global position, the receiver-local point (10, 8)
        // mapped to the screen.
        EXPECT_EQ(menu->pos(), c.receiver->mapToGlobal(at));
        menu->close();
        // Runs pending deferred deletions now, so anything queued with deleteLater when the menu
        // closed is destroyed before the next case asks for the active popup.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
} // namespace vellora
