/*
 * Tests exercise NotepadModeController over a counting wrapper around the shared-preferences store
 * and a manual clock. They fix the stored forms of the open-tabs record and the task-bar
 * placement, and how restore reads them once and yields to changes made before it. They cover how
 * opening, switching, closing, creating and retaining tabs update state and when each change
 * writes. They also cover how editor sessions are handed out and released. Changes to the open
 * list write at once, plain switches write after a 200 ms quiet spell, and flushOpenTabs or
 * dispose write a pending switch immediately.
 */
#include "presentation/notepad/notepad_mode_controller.h"

#include "application/services/composer_text_controller.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "presentation/notepad/notepad_mode_preferences_store.h"
#include "support/manual_clock.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Key of the open-tabs record in the default namespace; tests seed and read it directly through
// the in-memory preferences.
const QString openTabsKey = u"workspace.notepad.openTabs.default"_s;

TextEditingValue textValue(const QString& text)
{
    // Only the text is set, and the selection and other fields keep their defaults.
    TextEditingValue value;
    value.text = text;
    return value;
}

// The real store over in-memory preferences, counting reads and writes.
class CountingStore final : public NotepadModePreferencesStore
{
public:
    // Each call is counted and then passed to the real store, so tests can assert how often
    // restore reads and how many writes a change causes.
    explicit CountingStore(PreferenceStore& preferences)
        : m_store(preferences, openTabsKey)
    {}

    std::optional<NotepadOpenTabsPreferences> readOpenTabs() override
    {
        ++tabReads;
        return m_store.readOpenTabs();
    }
    void writeOpenTabs(const NotepadOpenTabsPreferences& tabs) override
    {
        ++tabWrites;
        m_store.writeOpenTabs(tabs);
    }
    std::optional<NotepadTaskBarPlacement> readTaskBarPlacement() override
    {
        ++placementReads;
        return m_store.readTaskBarPlacement();
    }
    void writeTaskBarPlacement(NotepadTaskBarPlacement placement) override
    {
        // Records the storage name of each written placement in order, for example "left" then
        // "top" after two toggles.
        placementWrites.append(toStorageName(placement));
        m_store.writeTaskBarPlacement(placement);
    }

    int tabReads = 0;
    int tabWrites = 0;
    int placementReads = 0;
    QStringList placementWrites;

private:
    SharedPreferencesNotepadModePreferencesStore m_store;
};

class NotepadModeControllerTest : public ::testing::Test
{
protected:
    NotepadModeController& controller()
    {
        // The controller is built on first use, so a test can seed the preferences before it
        // exists.
        if (!m_controller)
            m_controller = std::make_unique<NotepadModeController>(store, clock);
        return *m_controller;
    }
    // A controller that has read `saved` as the open-tabs record.
    NotepadModeController& restoredFrom(const QString& saved)
    {
        preferences.setString(openTabsKey, saved);
        controller().restore();
        // Resets the write count so a test counts only the writes that follow the restore.
        store.tabWrites = 0;
        return controller();
    }
    // An absent record reads as an empty string.
    QString storedTabs() const { return preferences.string(openTabsKey).value_or(QString()); }

    InMemoryPreferenceStore preferences;
    // Declared after preferences because it holds a reference to them, and members are initialised
    // in declaration order.
    CountingStore store{preferences};
    test::ManualClock clock;

private:
    std::unique_ptr<NotepadModeController> m_controller;
};

// --- the stored forms ------------------------------------------------------------------------

TEST_F(NotepadModeControllerTest, OpenTabsAreStoredAsCompactJsonUnderTheNamespacedKey)
{
    // Ids keep their opening order and the last one opened becomes active; closing the active tab
    // stores a null active id. A null or blank namespace maps to the default key, and any other
    // namespace is encoded into the key's suffix, blanks included.
    controller().openConversation(u"a"_s);
    controller().openConversation(u"b"_s);
    EXPECT_EQ(storedTabs(), uR"({"conversationIds":["a","b"],"activeConversationId":"b"})"_s);

    controller().closeConversation(u"b"_s);
    EXPECT_EQ(storedTabs(), uR"({"conversationIds":["a"],"activeConversationId":null})"_s);

    using Store = SharedPreferencesNotepadModePreferencesStore;
    EXPECT_EQ(Store::openTabsStorageKeyForNamespace(QString()), openTabsKey);
    EXPECT_EQ(Store::openTabsStorageKeyForNamespace(u"  "_s), openTabsKey);
    EXPECT_EQ(Store::openTabsStorageKeyForNamespace(u"team"_s),
              u"workspace.notepad.openTabs.dGVhbQ=="_s);
    // Blanks around a namespace are part of it.
    EXPECT_EQ(Store::openTabsStorageKeyForNamespace(u" team"_s),
              u"workspace.notepad.openTabs.IHRlYW0="_s);
}

TEST_F(NotepadModeControllerTest, PlacementIsStoredByNameAndOnlyKnownNamesAreRead)
{
    controller().toggleTaskBarPlacement();
    // The first toggle from the initial placement gives left and the second gives top, each
    // written under its own key.
    EXPECT_EQ(preferences.string(u"workspace.notepad.taskBarPlacement"_s), u"left"_s);
    controller().toggleTaskBarPlacement();
    EXPECT_EQ(preferences.string(u"workspace.notepad.taskBarPlacement"_s), u"top"_s);
    EXPECT_EQ(store.placementWrites, (QStringList{u"left"_s, u"top"_s}));

    SharedPreferencesNotepadModePreferencesStore reader(preferences, openTabsKey);
    // Names are matched exactly, so a different case, a leading blank or an empty value reads as
    // no placement.
    for (const QString& stored : {u"Left"_s, u" left"_s, u""_s}) {
        preferences.setString(u"workspace.notepad.taskBarPlacement"_s, stored);
        EXPECT_EQ(reader.readTaskBarPlacement(), std::nullopt) << stored.toStdString();
    }
}

// What a saved record restores; anything unreadable is no record at all.
TEST_F(NotepadModeControllerTest, RestoreReadsTheSavedRecordLeniently)
{
    // Each case seeds its own in-memory store, so no case sees another case's record. Ids are
    // trimmed, and blanks, duplicates and non-strings are dropped. The active id is trimmed, and
    // one that is missing or not open falls back to the last open id. A numeric active id, ids
    // that are not an array, missing ids, a non-object, text that is not JSON and empty text all
    // count as no record. An empty list with a null active id is still a record.
    struct Case
    {
        const char* name;
        QString saved;
        QStringList open;
        std::optional<QString> active;
        bool hasRecord;
    };
    const Case cases[] = {
        {"blanks, duplicates and non-strings dropped; unknown active -> last",
         uR"({"conversationIds":[" a ","a","",7,"b"],"activeConversationId":" c "})"_s,
         {u"a"_s, u"b"_s},
         u"b"_s,
         true},
        {"trimmed active kept",
         uR"({"conversationIds":["a","b"],"activeConversationId":" a"})"_s,
         {u"a"_s, u"b"_s},
         u"a"_s,
         true},
        {"missing active", uR"({"conversationIds":["a","b"]})"_s, {u"a"_s, u"b"_s}, u"b"_s, true},
        {"empty list", uR"({"conversationIds":[],"activeConversationId":null})"_s, {}, {}, true},
        {"numeric active",
         uR"({"conversationIds":["a"],"activeConversationId":3})"_s,
         {},
         {},
         false},
        {"ids not an array", uR"({"conversationIds":"a"})"_s, {}, {}, false},
        {"ids missing", uR"({"activeConversationId":"a"})"_s, {}, {}, false},
        {"not an object", uR"(["a"])"_s, {}, {}, false},
        {"not JSON", u"{conversationIds"_s, {}, {}, false},
        {"empty text", u""_s, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InMemoryPreferenceStore prefs;
        prefs.setString(openTabsKey, c.saved);
        SharedPreferencesNotepadModePreferencesStore saved(prefs, openTabsKey);
        NotepadModeController restored(saved, clock);
        restored.restore();
        EXPECT_EQ(restored.state().openConversationIds, c.open);
        EXPECT_EQ(restored.state().activeConversationId, c.active);
        EXPECT_EQ(restored.hasOpenTabsState(), c.hasRecord);
    }
}

TEST_F(NotepadModeControllerTest, RestoreReadsOnceAndKeepsWhatChangedBeforeIt)
{
    preferences.setString(openTabsKey,
                          uR"({"conversationIds":["x"],"activeConversationId":"x"})"_s);
    preferences.setString(u"workspace.notepad.taskBarPlacement"_s, u"top"_s);
    // Changes made before restore survive it, so the stored top placement and the stored tab x are
    // both ignored.
    controller().toggleTaskBarPlacement();
    controller().openConversation(u"a"_s);

    controller().restore();
    controller().restore();
    controller().restore();

    // Three restores read each stored value only once.
    EXPECT_EQ(store.tabReads, 1);
    EXPECT_EQ(store.placementReads, 1);
    EXPECT_EQ(controller().state().taskBarPlacement, NotepadTaskBarPlacement::left);
    EXPECT_EQ(controller().state().openConversationIds, QStringList{u"a"_s});
}

TEST_F(NotepadModeControllerTest, RestoreTellsListenersOnlyWhenTheStateChanged)
{
    QSignalSpy changed(&controller(), &NotepadModeController::changed);
    // With nothing stored, restore changes nothing and emits no changed signal.
    controller().restore();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(controller().hasOpenTabsState());

    NotepadModeController second(store, clock);
    QSignalSpy secondChanged(&second, &NotepadModeController::changed);
    preferences.setString(u"workspace.notepad.taskBarPlacement"_s, u"left"_s);
    // A stored placement that differs from the current one makes restore emit changed once.
    second.restore();
    EXPECT_EQ(secondChanged.count(), 1);
}

// --- tabs ------------------------------------------------------------------------------------

TEST_F(NotepadModeControllerTest, SwitchingAmongOpenTabsWritesOnce200MsAfterTheLastSwitch)
{
    // Timeline: a at 0 ms, b at 150 ms, the repeated b at 250 ms. The write lands at 350 ms, 200
    // ms after the switch to b, because the repeat did not restart the countdown. Switches among
    // open tabs emit no changed signal.
    NotepadModeController& notepad =
        restoredFrom(uR"({"conversationIds":["a","b","c"],"activeConversationId":"c"})"_s);
    QSignalSpy changed(&notepad, &NotepadModeController::changed);

    notepad.openConversation(u"a"_s);
    clock.advance(150);
    notepad.openConversation(u"b"_s);
    clock.advance(100);
    notepad.openConversation(u" b "_s); // already active: the countdown runs on
    clock.advance(99);
    EXPECT_EQ(store.tabWrites, 0);
    clock.advance(1);
    EXPECT_EQ(store.tabWrites, 1);
    EXPECT_EQ(storedTabs(), uR"({"conversationIds":["a","b","c"],"activeConversationId":"b"})"_s);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(notepad.state().activeConversationId, u"b"_s);

    notepad.openConversation(u"c"_s);
    // Flushing writes the pending switch to c at once and cancels its timer. No write follows
    // later, and a second flush has nothing to write.
    notepad.flushOpenTabs();
    EXPECT_EQ(store.tabWrites, 2);
    clock.advance(1000);
    EXPECT_EQ(store.tabWrites, 2);
    notepad.flushOpenTabs();
    EXPECT_EQ(store.tabWrites, 2);
}

TEST_F(NotepadModeControllerTest, AChangeOfTheOpenListWritesAtOnceAndCancelsThePendingSwitch)
{
    NotepadModeController& notepad =
        restoredFrom(uR"({"conversationIds":["a","b"],"activeConversationId":"b"})"_s);
    notepad.openConversation(u"a"_s);
    // Opening an id not yet open appends it, writes at once and drops the pending switch to a, so
    // no later write follows.
    notepad.openConversation(u"n"_s);
    EXPECT_EQ(store.tabWrites, 1);
    clock.advance(500);
    EXPECT_EQ(store.tabWrites, 1);
    EXPECT_EQ(storedTabs(), uR"({"conversationIds":["a","b","n"],"activeConversationId":"n"})"_s);
    // A blank id opens nothing.
    notepad.openConversation(u"  "_s);
    EXPECT_EQ(notepad.state().openConversationIds.size(), 3);
}

TEST_F(NotepadModeControllerTest, ClosingTabs)
{
    NotepadModeController& notepad =
        restoredFrom(uR"({"conversationIds":["a","b","c"],"activeConversationId":"c"})"_s);
    // Marks r as recently created, and the write count is reset so only the closes below are
    // counted.
    notepad.markConversationCreated(u"r"_s);
    store.tabWrites = 0;
    QSignalSpy changed(&notepad, &NotepadModeController::changed);

    // Ids of which none is open change nothing, one in the recently created list included.
    notepad.closeConversations({u"x"_s, u" "_s});
    EXPECT_EQ(store.tabWrites, 0);
    EXPECT_EQ(changed.count(), 0);

    // Ids are trimmed, so " r " closes r and removes it from the recently created list. With the
    // active tab gone the active id is null, yet entry still prefers the last open tab, c. Both
    // closes together make one write and one changed signal.
    notepad.closeConversations({u" r "_s, u"b"_s});
    EXPECT_EQ(notepad.state().openConversationIds, (QStringList{u"a"_s, u"c"_s}));
    EXPECT_EQ(notepad.state().activeConversationId, std::nullopt);
    EXPECT_TRUE(notepad.state().recentlyCreatedConversationIds.isEmpty());
    EXPECT_EQ(notepad.preferredConversationIdForEntry(), u"c"_s);
    EXPECT_EQ(store.tabWrites, 1);
    EXPECT_EQ(changed.count(), 1);

    notepad.openConversation(u"a"_s);
    // Closing a tab other than the active one keeps the active id.
    notepad.closeConversation(u"c"_s);
    EXPECT_EQ(notepad.state().activeConversationId, u"a"_s);
    notepad.closeConversation(u"a"_s);
    // With no tab left there is nothing to prefer on entry.
    EXPECT_EQ(notepad.preferredConversationIdForEntry(), std::nullopt);
}

TEST_F(NotepadModeControllerTest, CreatingAnOpenTaskMovesItsTabToTheEndAndFirstAmongTheCreated)
{
    NotepadModeController& notepad =
        restoredFrom(uR"({"conversationIds":["a","b","c"],"activeConversationId":"c"})"_s);
    // A new id is appended, and an already open id moves to the end. Each creation becomes the
    // active tab, heads the recently created list and writes once.
    notepad.markConversationCreated(u"n"_s);
    notepad.markConversationCreated(u"a"_s);
    EXPECT_EQ(notepad.state().openConversationIds, (QStringList{u"b"_s, u"c"_s, u"n"_s, u"a"_s}));
    EXPECT_EQ(notepad.state().recentlyCreatedConversationIds, (QStringList{u"a"_s, u"n"_s}));
    EXPECT_EQ(notepad.state().activeConversationId, u"a"_s);
    EXPECT_EQ(store.tabWrites, 2);

    struct Item
    {
        QString id;
        int order;
    };
    const std::vector<Item> items{{u"b"_s, 0}, {u"n"_s, 1}, {u"a"_s, 2}, {u"n"_s, 3}, {u"c"_s, 4}};
    const std::vector<Item> sorted =
        notepad.putRecentlyCreatedFirst(items, [](const Item& item) { return item.id; });
    std::vector<int> orders;
    for (const Item& item : sorted)
        orders.push_back(item.order);
    // Newest created first; the last of two items with one id stands for it.
    EXPECT_EQ(orders, (std::vector<int>{2, 3, 0, 4}));
}

TEST_F(NotepadModeControllerTest, RetainingDropsStaleTabsAndTheirSessions)
{
    NotepadModeController& notepad =
        restoredFrom(uR"({"conversationIds":["a","b","c"],"activeConversationId":"c"})"_s);
    notepad.ensureEditorSession(u"c"_s, u"d"_s, textValue(u"hello"_s));
    QPointer<ComposerTextController> composer =
        notepad.editorSessionFor(u"c"_s)->composerController();

    // Keeping a superset of the open tabs changes nothing, and z, which is not open, is not added.
    notepad.retainOpenConversations({u"a"_s, u"b"_s, u"c"_s, u"z"_s});
    EXPECT_EQ(store.tabWrites, 0);

    notepad.retainOpenConversations({u"a"_s, u"b"_s});
    EXPECT_EQ(notepad.state().openConversationIds, (QStringList{u"a"_s, u"b"_s}));
    // With c gone, the active id falls back to the last remaining tab, b, and c's session is
    // removed.
    EXPECT_EQ(notepad.state().activeConversationId, u"b"_s);
    EXPECT_EQ(notepad.editorSessionFor(u"c"_s), nullptr);
    EXPECT_EQ(store.tabWrites, 1);
    // Released on the next turn, not under a view bound in this one.
    EXPECT_FALSE(composer.isNull());
    // The composer goes through deferred deletion, so the guarded pointer stays set until posted
    // DeferredDelete events are delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(composer.isNull());

    notepad.retainOpenConversations({});
    // Retaining nothing closes every tab and clears the active id.
    EXPECT_EQ(notepad.state().activeConversationId, std::nullopt);
}

TEST_F(NotepadModeControllerTest, EntryPrefersTheActiveTabAndOpensTheSelectionOnlyWithoutTabState)
{
    // Without a tab record, entry opens the selected conversation s. Once s is open, entering with
    // t opens nothing.
    controller().prepareForEntry(u"s"_s);
    EXPECT_EQ(controller().state().openConversationIds, QStringList{u"s"_s});
    controller().prepareForEntry(u"t"_s);
    EXPECT_EQ(controller().state().openConversationIds, QStringList{u"s"_s});

    NotepadModeController restored(store, clock);
    preferences.setString(openTabsKey, uR"({"conversationIds":[],"activeConversationId":null})"_s);
    restored.restore();
    // A restored record, even an empty one, stops entry from opening the selection.
    restored.prepareForEntry(u"s"_s);
    EXPECT_TRUE(restored.state().openConversationIds.isEmpty());
}

// --- task bar --------------------------------------------------------------------------------

TEST_F(NotepadModeControllerTest, AFailedPlacementWriteIsThrownAndTheNewPlacementStays)
{
    // Every preference write now fails. The placement is toggled before its write is attempted, so
    // the thrown error leaves it at left.
    preferences.setFailing(true);
    EXPECT_THROW(controller().toggleTaskBarPlacement(), NotepadModePreferencesWriteError);
    EXPECT_EQ(controller().state().taskBarPlacement, NotepadTaskBarPlacement::left);
    // Tab writes fail quietly and keep the tabs.
    controller().openConversation(u"a"_s);
    EXPECT_EQ(controller().state().openConversationIds, QStringList{u"a"_s});
}

TEST_F(NotepadModeControllerTest, GroupsAndStatusFilterNotifyOnlyOnChange)
{
    NotepadModeController& notepad = controller();
    QSignalSpy changed(&notepad, &NotepadModeController::changed);
    // Expanding a group that is not collapsed and toggling a blank id change nothing. Ids are
    // trimmed, so " p " collapses p.
    notepad.expandProjectGroup(u"p"_s);
    notepad.toggleProjectGroup(u""_s);
    EXPECT_EQ(changed.count(), 0);
    notepad.toggleProjectGroup(u" p "_s);
    EXPECT_TRUE(notepad.isProjectGroupCollapsed(u"p"_s));
    notepad.expandProjectGroup(u"p"_s);
    EXPECT_FALSE(notepad.isProjectGroupCollapsed(u"p"_s));
    EXPECT_EQ(changed.count(), 2);

    // The default filter selects DRAFT, OPEN and EXECUTING. Setting an equal filter emits nothing,
    // and only a different one emits changed.
    EXPECT_EQ(notepad.statusFilter(), ConversationStatusFilter::selected(
                                          QStringList{u"DRAFT"_s, u"OPEN"_s, u"EXECUTING"_s}));
    notepad.setStatusFilter(notepad.statusFilter());
    EXPECT_EQ(changed.count(), 2);
    notepad.setStatusFilter(ConversationStatusFilter::all());
    EXPECT_EQ(changed.count(), 3);
}

// --- editor sessions and the end -------------------------------------------------------------

TEST_F(NotepadModeControllerTest, ASessionTakesANewValueOnlyWhenItDiffers)
{
    // A second call for the same id returns the same session and updates its dialog id, but leaves
    // the composer alone while the text is equal. A different text is set on the composer and
    // emits one changed signal.
    NotepadEditorSession& session =
        controller().ensureEditorSession(u"a"_s, u"d1"_s, textValue(u"one"_s));
    QSignalSpy composerChanged(session.composerController(), &ComposerTextController::changed);
    EXPECT_EQ(&controller().ensureEditorSession(u"a"_s, u"d2"_s, textValue(u"one"_s)), &session);
    EXPECT_EQ(composerChanged.count(), 0);
    EXPECT_EQ(session.dialogId(), u"d2"_s);
    controller().ensureEditorSession(u"a"_s, std::nullopt, textValue(u"two"_s));
    EXPECT_EQ(composerChanged.count(), 1);
    EXPECT_EQ(session.composerController()->text(), u"two"_s);
}

TEST_F(NotepadModeControllerTest, DisposeWritesAPendingSwitchAndReleasesTheSessions)
{
    NotepadModeController& notepad =
        restoredFrom(uR"({"conversationIds":["a","b"],"activeConversationId":"b"})"_s);
    notepad.ensureEditorSession(u"a"_s, std::nullopt, {});
    QPointer<ComposerTextController> composer =
        notepad.editorSessionFor(u"a"_s)->composerController();
    notepad.openConversation(u"a"_s);
    QSignalSpy changed(&notepad, &NotepadModeController::changed);

    // dispose writes the pending switch to a at once and removes every session, deferring deletion
    // of its composer. Afterwards, changes such as toggling a group emit no changed signal.
    notepad.dispose();
    EXPECT_EQ(store.tabWrites, 1);
    EXPECT_EQ(storedTabs(), uR"({"conversationIds":["a","b"],"activeConversationId":"a"})"_s);
    EXPECT_EQ(notepad.editorSessionFor(u"a"_s), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(composer.isNull());
    notepad.toggleProjectGroup(u"p"_s);
    EXPECT_EQ(changed.count(), 0);
}

} // namespace
} // namespace vellora
