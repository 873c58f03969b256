/*
 * Tests WorkspaceDisplaySettings, which reads boolean display switches, a notes placement and a
 * left pane width from a PreferenceStore when it is constructed, and writes each change back under
 * a fixed key. The constructor's second argument is a callback for the autosave-bump switch. The
 * tests expect it to receive the value read at construction, and later each new value before the
 * store write. The cases cover defaults from an empty store, each key surviving into a fresh
 * instance, stored text parsed by exact name, a hide option that lasts only for this run, changes
 * to the current value emitting nothing, and a failed write keeping the new value in memory.
 */
#include "presentation/screens/workspace_drawer/workspace_display_settings.h"

#include "infrastructure/preferences/in_memory_preference_store.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Records every write next to the editor calls, so that their order shows.
class RecordingPreferenceStore final : public PreferenceStore
{
public:
    // m_log is held by reference, so the list passed in must outlive this store. Writes are logged
    // before they are passed on, so an entry appears whatever the inner store returns.
    explicit RecordingPreferenceStore(QStringList& log)
        : m_log(log)
    {}
    std::optional<QString> string(const QString& key) const override { return m_store.string(key); }
    std::optional<bool> boolean(const QString& key) const override { return m_store.boolean(key); }
    bool setString(const QString& key, const QString& value) override
    {
        m_log << u"write "_s + key;
        return m_store.setString(key, value);
    }
    bool setBoolean(const QString& key, bool value) override
    {
        m_log << u"write "_s + key;
        return m_store.setBoolean(key, value);
    }
    // Only setString and setBoolean are logged; remove and clear go straight to the inner store.
    bool remove(const QString& key) override { return m_store.remove(key); }
    bool clear() override { return m_store.clear(); }
    // Reports success without touching the inner store.
    bool sync() override { return true; }

private:
    QStringList& m_log;
    InMemoryPreferenceStore m_store;
};

TEST(WorkspaceDisplaySettingsTest, emptyStoreGivesTheDefaults)
{
    InMemoryPreferenceStore store;
    std::optional<bool> bump;
    // The callback stores its argument in bump, so after construction bump holds what the
    // constructor handed to the editor.
    const WorkspaceDisplaySettings settings(store, [&bump](bool on) { bump = on; });

    // pinSidebarHeader and the two separator visibilities default to true; the other five switches
    // default to false.
    const std::pair<DisplaySwitch, bool> expected[] = {
        {DisplaySwitch::showConversationDescriptions, false},
        {DisplaySwitch::showFullPromptByDefault, false},
        {DisplaySwitch::rememberComposerSize, false},
        {DisplaySwitch::bumpAutosaveActivity, false},
        {DisplaySwitch::setExecutingOnCopyWhenOpen, false},
        {DisplaySwitch::pinSidebarHeader, true},
        {DisplaySwitch::statusSeparatorVisibility, true},
        {DisplaySwitch::prioritySeparatorVisibility, true},
    };
    for (const auto& [setting, value] : expected)
        EXPECT_EQ(settings.value(setting), value) << preferenceKey(setting).toStdString();
    EXPECT_EQ(settings.notesPlacement(), DisplayNotesPlacement::last);
    // The normal width maps to 286 pixels through sidebarWidthFor.
    EXPECT_EQ(sidebarWidthFor(settings.leftPaneWidth()), 286);
    EXPECT_EQ(settings.leftPaneOption(), DesktopLeftPaneOption::normal);
    // The editor starts with what was read.
    EXPECT_EQ(bump, false);
}

TEST(WorkspaceDisplaySettingsTest, everySwitchWritesItsKeyAndSurvivesARestart)
{
    // The stored key is not always the enum name: showFullPromptByDefault is stored as
    // workspace.showFullPrompt.
    const std::pair<DisplaySwitch, const char*> keys[] = {
        {DisplaySwitch::showConversationDescriptions, "workspace.showConversationDescriptions"},
        {DisplaySwitch::showFullPromptByDefault, "workspace.showFullPrompt"},
        {DisplaySwitch::rememberComposerSize, "workspace.rememberComposerSize"},
        {DisplaySwitch::bumpAutosaveActivity, "workspace.bumpAutosaveActivity"},
        {DisplaySwitch::setExecutingOnCopyWhenOpen, "workspace.setExecutingOnCopyWhenOpen"},
        {DisplaySwitch::pinSidebarHeader, "workspace.pinSidebarHeader"},
        {DisplaySwitch::statusSeparatorVisibility, "workspace.statusSeparatorVisibility"},
        {DisplaySwitch::prioritySeparatorVisibility, "workspace.prioritySeparatorVisibility"},
    };
    for (const auto& [setting, key] : keys) {
        SCOPED_TRACE(key);
        // A fresh store for each switch, so the flipped key is the only one present when the
        // restarted instance reads it.
        InMemoryPreferenceStore store;
        // Flipping away from the default makes the change real, so exactly one changed signal is
        // expected; setting the current value emits none.
        const bool flipped = !defaultValue(setting);
        {
            // The inner scope destroys this instance before the restart, so the restarted one can
            // learn the value only from the store.
            WorkspaceDisplaySettings settings(store, {});
            QSignalSpy changed(&settings, &WorkspaceDisplaySettings::changed);
            settings.setValue(setting, flipped);
            EXPECT_EQ(settings.value(setting), flipped);
            EXPECT_EQ(changed.count(), 1);
        }
        EXPECT_EQ(store.boolean(QString::fromLatin1(key)), flipped);
        const WorkspaceDisplaySettings restarted(store, {});
        // Every other switch must still read its default, which shows that a write touches only
        // its own key.
        for (const DisplaySwitch other : allDisplaySwitches) {
            EXPECT_EQ(restarted.value(other), other == setting ? flipped : defaultValue(other))
                << preferenceKey(other).toStdString();
        }
    }
}

TEST(WorkspaceDisplaySettingsTest, storedTextsReadByExactName)
{
    // Each case says what to store under each key (nullopt stores nothing) and what the settings
    // must read back.
    struct Case
    {
        std::optional<QString> placement;
        DisplayNotesPlacement expectedPlacement;
        std::optional<QString> width;
        DesktopLeftPaneWidth expectedWidth;
        int expectedPixels;
    };
    // Names match exactly and by case: "First", "Wide", empty text and unknown names such as
    // "middle" or "narrow" fall back to last and normal (286 px). wide gives 336 and wider gives
    // 384.
    const Case cases[] = {
        {u"first"_s, DisplayNotesPlacement::first, u"wide"_s, DesktopLeftPaneWidth::wide, 336},
        {u"last"_s, DisplayNotesPlacement::last, u"wider"_s, DesktopLeftPaneWidth::wider, 384},
        {u"First"_s, DisplayNotesPlacement::last, u"normal"_s, DesktopLeftPaneWidth::normal, 286},
        {u"middle"_s, DisplayNotesPlacement::last, u"narrow"_s, DesktopLeftPaneWidth::normal, 286},
        {u""_s, DisplayNotesPlacement::last, u"Wide"_s, DesktopLeftPaneWidth::normal, 286},
        {std::nullopt, DisplayNotesPlacement::last, std::nullopt, DesktopLeftPaneWidth::normal,
         286},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement.value_or(u"<none>"_s).toStdString() + " / " +
                     c.width.value_or(u"<none>"_s).toStdString());
        InMemoryPreferenceStore store;
        if (c.placement)
            store.setString(u"workspace.taskNotesPlacement"_s, *c.placement);
        if (c.width)
            store.setString(u"workspace.desktopLeftPaneWidth"_s, *c.width);
        const WorkspaceDisplaySettings settings(store, {});
        EXPECT_EQ(settings.notesPlacement(), c.expectedPlacement);
        EXPECT_EQ(settings.leftPaneWidth(), c.expectedWidth);
        EXPECT_EQ(sidebarWidthFor(settings.leftPaneWidth()), c.expectedPixels);
    }
}

TEST(WorkspaceDisplaySettingsTest, notesPlacementIsStoredByName)
{
    InMemoryPreferenceStore store;
    // One temporary instance writes and is destroyed; a second temporary reads the value back from
    // the store.
    WorkspaceDisplaySettings(store, {}).setNotesPlacement(DisplayNotesPlacement::first);
    EXPECT_EQ(store.string(u"workspace.taskNotesPlacement"_s), u"first"_s);
    EXPECT_EQ(WorkspaceDisplaySettings(store, {}).notesPlacement(), DisplayNotesPlacement::first);
}

TEST(WorkspaceDisplaySettingsTest, hideCollapsesForThisRunOnlyAndAWidthShowsThePaneAgain)
{
    InMemoryPreferenceStore store;
    // The stored width starts as wider, so the test can show that hide does not overwrite it.
    store.setString(u"workspace.desktopLeftPaneWidth"_s, u"wider"_s);
    {
        WorkspaceDisplaySettings settings(store, {});
        // Hide collapses the pane for this instance only; the stored width stays "wider".
        settings.setLeftPaneOption(DesktopLeftPaneOption::hide);
        EXPECT_TRUE(settings.isLeftPaneCollapsed());
        EXPECT_EQ(settings.leftPaneOption(), DesktopLeftPaneOption::hide);
        EXPECT_EQ(store.string(u"workspace.desktopLeftPaneWidth"_s), u"wider"_s);
    }
    // A restart shows the pane at the stored width.
    WorkspaceDisplaySettings restarted(store, {});
    // The restart reports the stored width as the option, because hide was never written.
    EXPECT_FALSE(restarted.isLeftPaneCollapsed());
    EXPECT_EQ(restarted.leftPaneOption(), DesktopLeftPaneOption::wider);

    // Hidden again before the spy exists, so only the next change is counted.
    restarted.setLeftPaneOption(DesktopLeftPaneOption::hide);
    QSignalSpy changed(&restarted, &WorkspaceDisplaySettings::changed);
    // Going from hidden to wide both shows the pane and changes its width, yet emits changed only
    // once; "wide" (336 px) is written.
    restarted.setLeftPaneOption(DesktopLeftPaneOption::wide);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(restarted.isLeftPaneCollapsed());
    EXPECT_EQ(sidebarWidthFor(restarted.leftPaneWidth()), 336);
    EXPECT_EQ(store.string(u"workspace.desktopLeftPaneWidth"_s), u"wide"_s);
}

TEST(WorkspaceDisplaySettingsTest, choosingTheShownWidthAgainChangesNothingOnScreen)
{
    InMemoryPreferenceStore store;
    WorkspaceDisplaySettings settings(store, {});
    QSignalSpy changed(&settings, &WorkspaceDisplaySettings::changed);
    // Both calls set what is already current (normal width, pinSidebarHeader at its default true),
    // so no signal is expected.
    settings.setLeftPaneOption(DesktopLeftPaneOption::normal);
    settings.setValue(DisplaySwitch::pinSidebarHeader, true);
    EXPECT_EQ(changed.count(), 0);
}

TEST(WorkspaceDisplaySettingsTest, autosaveBumpReachesTheEditorBeforeTheWrite)
{
    QStringList log;
    RecordingPreferenceStore store(log);
    WorkspaceDisplaySettings settings(
        store, [&log](bool on) { log << (on ? u"editor on"_s : u"editor off"_s); });
    settings.setValue(DisplaySwitch::bumpAutosaveActivity, true);
    // "editor off" comes from construction reading the default; "editor on" must come before the
    // store write.
    EXPECT_EQ(log, QStringList({u"editor off"_s, u"editor on"_s,
                                u"write workspace.bumpAutosaveActivity"_s}));
}

TEST(WorkspaceDisplaySettingsTest, aFailedWriteKeepsTheNewValueForThisRun)
{
    InMemoryPreferenceStore store;
    // setFailing makes the in-memory store reject writes, so the key never lands.
    store.setFailing(true);
    WorkspaceDisplaySettings settings(store, {});
    // The value changes in memory for this run even though nothing is stored.
    settings.setValue(DisplaySwitch::showFullPromptByDefault, true);
    EXPECT_TRUE(settings.value(DisplaySwitch::showFullPromptByDefault));
    EXPECT_FALSE(store.contains(u"workspace.showFullPrompt"_s));
}

} // namespace
} // namespace vellora
