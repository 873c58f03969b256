/*
 * Tests the status colour settings controller over an in-memory preference store: restoring,
 * in-memory previews, persisting, resets and a failing save, plus the resolver's fallback for
 * unknown statuses. The controller reads and writes through
 * SharedPreferencesStatusColorPreferencesStore, which keeps the palette as JSON text under one
 * key. The fixture reads that key directly to tell calls that write from calls that do not, and a
 * QSignalSpy counts changed notifications.
 */
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "presentation/status_colors/status_color_preferences_store.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/status_colors/status_color_settings_controller.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vellora {
namespace {

// Compared as exact text, so key order and number form in the written JSON both matter.
const QString kDefaultJson = QStringLiteral(
    R"({"DRAFT":4283127139,"OPEN":4280640491,"EXECUTING":4293571336,"DONE":4279663173,"REJECTED":4292617766})");

// Each member is built from the one declared before it: the store, the palette store over it, the
// controller, then the spy.
class StatusColorSettingsControllerTest : public ::testing::Test
{
protected:
    std::optional<QString> stored() const
    {
        return preferences.string(SharedPreferencesStatusColorPreferencesStore::key);
    }
    void store(const QString& text)
    {
        preferences.setString(SharedPreferencesStatusColorPreferencesStore::key, text);
    }

    InMemoryPreferenceStore preferences;
    SharedPreferencesStatusColorPreferencesStore preferencesStore{preferences};
    StatusColorSettingsController controller{preferencesStore};
    QSignalSpy changed{&controller, &StatusColorSettingsController::changed};
};

TEST_F(StatusColorSettingsControllerTest, FreshInstallResolvesTheDefaultColours)
{
    controller.restore();
    EXPECT_EQ(changed.count(), 1); // the first restore always notifies
    EXPECT_TRUE(controller.hasRestored());
    const StatusColorResolver resolver = StatusColorResolver::of(&controller);
    EXPECT_EQ(resolver.resolve(QStringLiteral("DRAFT")).accent, 0xFF4B5563u);
    EXPECT_EQ(resolver.resolve(QStringLiteral("OPEN")).accent, 0xFF2563EBu);
    EXPECT_EQ(resolver.resolve(QStringLiteral("EXECUTING")).accent, 0xFFEAB308u);
    EXPECT_EQ(resolver.resolve(QStringLiteral("DONE")).accent, 0xFF167A45u);
    EXPECT_EQ(resolver.resolve(QStringLiteral("REJECTED")).accent, 0xFFDC2626u);
    // A second restore with nothing new does not notify, and restoring never writes the defaults
    // back.
    controller.restore();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(stored());
}

TEST_F(StatusColorSettingsControllerTest, DefaultPaletteIsStoredInItsExactForm)
{
    // DONE is changed first so that resetAll has something to undo; a reset of an already default
    // palette writes nothing.
    controller.previewStatusColor(QStringLiteral("DONE"), 0xFF00FF00);
    controller.resetAll();
    EXPECT_EQ(stored(), kDefaultJson);
}

TEST_F(StatusColorSettingsControllerTest, ReadsWhateverIsUsableInTheStoredText)
{
    // A status whose value in the text is unusable keeps its default. Examples: "blue" for OPEN,
    // null for DONE, a lowercase key, an array and truncated text.
    const struct
    {
        const char* stored;
        quint32 open;
        quint32 done;
    } cases[] = {
        {R"({"OPEN":2450411})", 0xFF2563EB, 0xFF167A45}, // 0x002563EB made opaque
        {R"({"OPEN":4280640491.7,"DONE":4278255360})", 0xFF2563EB, 0xFF00FF00},
        {R"({"OPEN":"blue","DONE":16711680})", 0xFF2563EB, 0xFFFF0000},
        {R"(["OPEN",1])", 0xFF2563EB, 0xFF167A45},
        {R"({"OPEN":)", 0xFF2563EB, 0xFF167A45},
        {R"({"open":16711680,"DONE":null})", 0xFF2563EB, 0xFF167A45},
        {"", 0xFF2563EB, 0xFF167A45},
    };
    for (const auto& c : cases) {
        // One controller is restored again and again, and each restore replaces the whole palette:
        // DONE is green in the second case, red in the third and back to its default in the
        // fourth.
        store(QString::fromUtf8(c.stored));
        controller.restore();
        EXPECT_EQ(controller.palette().accentHexOf(QStringLiteral("OPEN")), c.open) << c.stored;
        EXPECT_EQ(controller.palette().accentHexOf(QStringLiteral("DONE")), c.done) << c.stored;
        EXPECT_EQ(stored(), QString::fromUtf8(c.stored)) << "read must not rewrite";
    }
}

TEST_F(StatusColorSettingsControllerTest, PreviewsStayInMemoryUntilPersisted)
{
    controller.restore();
    changed.clear();
    // The alpha is forced opaque, so 0x8000FF00 reads back as 0xFF00FF00.
    controller.previewStatusColor(QStringLiteral("DONE"), 0x8000FF00);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(controller.palette().accentHexOf(QStringLiteral("DONE")), 0xFF00FF00u);
    EXPECT_FALSE(stored());
    // After forcing opacity this is the same colour, so no notification follows.
    controller.previewStatusColor(QStringLiteral("DONE"), 0xFF00FF00);
    EXPECT_EQ(changed.count(), 1) << "an unchanged colour does not notify";
    // A status that is not in the palette is ignored without a notification.
    controller.previewStatusColor(QStringLiteral("ARCHIVED"), 0xFF00FF00);
    EXPECT_EQ(changed.count(), 1);

    controller.persistPalette();
    // A second controller over the same store restores what persistPalette wrote.
    StatusColorSettingsController nextRun(preferencesStore);
    nextRun.restore();
    EXPECT_EQ(nextRun.palette(), controller.palette());
}

TEST_F(StatusColorSettingsControllerTest, ResetsAreWrittenAtOnce)
{
    controller.restore();
    controller.previewStatusColor(QStringLiteral("OPEN"), 0xFF112233);
    controller.previewStatusColor(QStringLiteral("DONE"), 0xFF445566);
    // The reset writes at once, and that write also carries DONE's unsaved preview.
    controller.resetStatusColor(QStringLiteral("OPEN"));
    ASSERT_TRUE(stored());
    EXPECT_EQ(StatusColorPalette::fromJson(*stored()).accentHexOf(QStringLiteral("OPEN")),
              0xFF2563EBu);
    EXPECT_EQ(StatusColorPalette::fromJson(*stored()).accentHexOf(QStringLiteral("DONE")),
              0xFF445566u);

    changed.clear();
    controller.resetAll();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(controller.palette().isDefault());
    EXPECT_EQ(stored(), kDefaultJson);

    // Removing the key lets the test see that resets of an already default palette neither write
    // nor notify.
    preferences.remove(SharedPreferencesStatusColorPreferencesStore::key);
    controller.resetAll();
    controller.resetStatusColor(QStringLiteral("DONE"));
    EXPECT_EQ(changed.count(), 1) << "resetting defaults changes nothing";
    EXPECT_FALSE(stored());
}

TEST_F(StatusColorSettingsControllerTest, AFailedSaveKeepsThePalette)
{
    controller.restore();
    controller.previewStatusColor(QStringLiteral("DONE"), 0xFF445566);
    // With writes failing, the palette in memory keeps the unsaved colour.
    preferences.setFailing(true);
    controller.persistPalette();
    EXPECT_EQ(controller.palette().accentHexOf(QStringLiteral("DONE")), 0xFF445566u);
}

TEST(StatusColorResolver, OtherStatusesUseOpensDefaultEvenWhenOpenChanged)
{
    const StatusColorPalette palette =
        StatusColorPalette::defaults().copyWithStatus(QStringLiteral("OPEN"), 0xFF00FF00);
    const StatusColorResolver resolver(palette);
    EXPECT_EQ(resolver.resolve(QStringLiteral("ARCHIVED")).accent, 0xFF2563EBu);
    EXPECT_EQ(resolver.resolve(QStringLiteral("OPEN")).accent, 0xFF00FF00u);
    EXPECT_EQ(StatusColorResolver::of(nullptr).palette(), StatusColorPalette::defaults());
}

} // namespace
} // namespace vellora
