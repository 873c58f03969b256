/*
 * Drives a shown status colour settings screen with QTest mouse and key events and checks both
 * what it shows and when it saves. The fixture restores the controller from an in-memory store
 * wrapped in CountingStore, looks up widgets by object name, and reads colours back from the
 * controller and the stored text. Previews from the spectrum, the hue bar and the reset buttons go
 * through the controller, while CountingStore's tally shows how many writes each gesture made.
 * Layout tests resize the window and check where the picker, the inspector and the chips land, and
 * a separate test covers the preview painter's hex tag.
 */
#include "core/dialog_status.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "presentation/status_colors/status_color_painters.h"
#include "presentation/status_colors/status_color_picker.h"
#include "presentation/status_colors/status_color_preferences_store.h"
#include "presentation/status_colors/status_color_settings_controller.h"
#include "presentation/status_colors/status_color_settings_screen.h"
#include "presentation/theme/app_theme_catalog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <set>

#include <gtest/gtest.h>

namespace vellora {
namespace {

// Counts the writes, to tell a press that saves once from one that saves on every movement.
class CountingStore final : public StatusColorPreferencesStore
{
public:
    explicit CountingStore(PreferenceStore& preferences)
        : m_inner(preferences)
    {}
    StatusColorPalette read() const override { return m_inner.read(); }
    // Counts every call, including ones whose forwarded write fails, before passing it on.
    bool write(const StatusColorPalette& palette) override
    {
        ++writes;
        return m_inner.write(palette);
    }
    int writes = 0;

private:
    SharedPreferencesStatusColorPreferencesStore m_inner;
};

class StatusColorSettingsScreenTest : public ::testing::Test
{
protected:
    // The controller is restored before the screen shows, so the screen opens on the restored
    // palette. Waiting for exposure gives the widgets real geometry for clicks and layout checks.
    void SetUp() override
    {
        controller.restore();
        screen.resize(1000, 1100);
        screen.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    }
    template<typename T>
    T* child(const QString& name) const
    {
        // A missing widget is recorded as a failure that names the object.
        T* widget = screen.findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    QString inspectorTitle() const
    {
        return child<QLabel>(QStringLiteral("status-inspector-title"))->text();
    }
    quint32 colorOf(const char* status) const
    {
        return controller.palette().accentHexOf(QString::fromLatin1(status));
    }
    std::optional<QString> stored() const
    {
        return preferences.string(SharedPreferencesStatusColorPreferencesStore::key);
    }

    InMemoryPreferenceStore preferences;
    CountingStore store{preferences};
    StatusColorSettingsController controller{store};
    // Declared last, because the screen is built from the controller above.
    StatusColorSettingsScreen screen{controller, AppThemeCatalog::of(AppThemeId::vibing).theme};
};

TEST_F(StatusColorSettingsScreenTest, OpensOnDoneWithNothingToReset)
{
    EXPECT_EQ(screen.objectName(), QStringLiteral("status-color-settings-screen"));
    EXPECT_EQ(screen.selectedStatus(), QStringLiteral("DONE"));
    EXPECT_EQ(inspectorTitle(), QStringLiteral("Done"));
    EXPECT_EQ(child<QLabel>(QStringLiteral("status-color-title"))->text(),
              QStringLiteral("Change status colors"));
    EXPECT_FALSE(child<QPushButton>(QStringLiteral("status-color-reset-all"))->isEnabled());
    EXPECT_FALSE(child<QPushButton>(QStringLiteral("status-color-reset-status"))->isVisible());
    EXPECT_TRUE(child<QAbstractButton>(QStringLiteral("status-color-chip-DONE"))->isChecked());
}

TEST_F(StatusColorSettingsScreenTest, APressOnTheSquarePreviewsAndSavesOnce)
{
    // Choosing OPEN moves the inspector to it and unchecks DONE, so only one chip is selected at a
    // time.
    QTest::mouseClick(child<QAbstractButton>(QStringLiteral("status-color-chip-OPEN")),
                      Qt::LeftButton);
    EXPECT_EQ(inspectorTitle(), QStringLiteral("Open"));
    EXPECT_FALSE(child<QAbstractButton>(QStringLiteral("status-color-chip-DONE"))->isChecked());

    QWidget* spectrum = child<QWidget>(QStringLiteral("status-color-spectrum"));
    QSignalSpy changed(&controller, &StatusColorSettingsController::changed);
    // The press at the spectrum's top-right corner previews at once. The tests below expect a
    // colour with full value and OPEN's default hue to within one degree.
    QTest::mousePress(spectrum, Qt::LeftButton, {}, QPoint(spectrum->width() - 1, 0));
    EXPECT_EQ(changed.count(), 1) << "the press previews at once";
    EXPECT_EQ(store.writes, 0) << "nothing is saved while the button is down";
    QTest::mouseRelease(spectrum, Qt::LeftButton, {}, QPoint(spectrum->width() - 1, 0));
    EXPECT_EQ(store.writes, 1);

    const quint32 open = colorOf("OPEN");
    EXPECT_NE(open, 0xFF2563EBu);
    const QColor picked = QColor::fromRgba(open);
    EXPECT_NEAR(picked.hsvHueF() * 360, QColor::fromRgba(0xFF2563EB).hsvHueF() * 360, 1.0);
    EXPECT_NEAR(picked.valueF(), 1.0, 0.01);
    EXPECT_EQ(StatusColorPalette::fromJson(*stored()).accentHexOf(QStringLiteral("OPEN")), open);

    EXPECT_TRUE(child<QPushButton>(QStringLiteral("status-color-reset-all"))->isEnabled());
    EXPECT_TRUE(child<QPushButton>(QStringLiteral("status-color-reset-status"))->isVisible());
    // The chip's accessible name ends in "Custom" once its colour differs from the default.
    EXPECT_TRUE(child<QAbstractButton>(QStringLiteral("status-color-chip-OPEN"))
                    ->accessibleName()
                    .endsWith(QStringLiteral("Custom")));
}

TEST_F(StatusColorSettingsScreenTest, DraggingToTheBottomGivesBlackAndTheSquareFallsBackToRed)
{
    QWidget* spectrum = child<QWidget>(QStringLiteral("status-color-spectrum"));
    QTest::mousePress(spectrum, Qt::LeftButton, {}, QPoint(10, 10));
    // A hand-built move whose buttons argument is LeftButton, so it counts as a drag with the
    // button held; it ends 40 px below the spectrum.
    QMouseEvent move(
        QEvent::MouseMove, QPointF(spectrum->width() / 2.0, spectrum->height() + 40),
        spectrum->mapToGlobal(QPointF(spectrum->width() / 2.0, spectrum->height() + 40)),
        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(spectrum, &move);
    QTest::mouseRelease(spectrum, Qt::LeftButton, {},
                        QPoint(spectrum->width() / 2, spectrum->height()));
    // A drag below the bottom edge gives black, and the whole gesture still saves only once, on
    // release.
    EXPECT_EQ(colorOf("DONE"), 0xFF000000u);
    EXPECT_EQ(store.writes, 1);
    // Black has no hue of its own, so the picker falls back to hue 0.
    EXPECT_EQ(child<StatusColorPicker>(QStringLiteral("status-color-picker"))->hue(), 0.0);
}

TEST_F(StatusColorSettingsScreenTest, TheRightEndOfTheHueBarIsHueZero)
{
    QWidget* hue = child<QWidget>(QStringLiteral("status-color-hue-slider"));
    // A click on the last pixel and a click past the right edge must both give hue 0, so points
    // beyond the bar count as its right end.
    QTest::mouseClick(hue, Qt::LeftButton, {}, QPoint(hue->width() - 1, hue->height() / 2));
    QTest::mouseClick(hue, Qt::LeftButton, {}, QPoint(hue->width() + 30, hue->height() / 2));
    const QColor done = QColor::fromRgba(colorOf("DONE"));
    EXPECT_EQ(done.hsvHue(), 0);
    EXPECT_EQ(child<StatusColorPicker>(QStringLiteral("status-color-picker"))->hue(), 0.0);
}

TEST_F(StatusColorSettingsScreenTest, ResetsRestoreTheDefaultsAndSaveAtOnce)
{
    // Two previews, none saved; the reset button acts on the selected status, DONE.
    controller.previewStatusColor(QStringLiteral("DONE"), 0xFF00FF00);
    controller.previewStatusColor(QStringLiteral("DRAFT"), 0xFF0000FF);
    QTest::mouseClick(child<QPushButton>(QStringLiteral("status-color-reset-status")),
                      Qt::LeftButton);
    EXPECT_EQ(colorOf("DONE"), 0xFF167A45u);
    // Only the selected status is reset; DRAFT keeps its preview.
    EXPECT_EQ(colorOf("DRAFT"), 0xFF0000FFu);
    EXPECT_EQ(store.writes, 1);
    EXPECT_FALSE(child<QPushButton>(QStringLiteral("status-color-reset-status"))->isVisible());

    // Reset all makes the second write and then disables itself, since nothing is left to reset.
    QTest::mouseClick(child<QPushButton>(QStringLiteral("status-color-reset-all")), Qt::LeftButton);
    EXPECT_TRUE(controller.palette().isDefault());
    EXPECT_EQ(store.writes, 2);
    EXPECT_FALSE(child<QPushButton>(QStringLiteral("status-color-reset-all"))->isEnabled());
    for (const QString& status : {QStringLiteral("DRAFT"), QStringLiteral("DONE")}) {
        EXPECT_TRUE(child<QAbstractButton>(QStringLiteral("status-color-chip-") + status)
                        ->accessibleName()
                        .endsWith(QStringLiteral("Default")));
    }
}

TEST_F(StatusColorSettingsScreenTest, EscapeAsksToClose)
{
    QSignalSpy closing(&screen, &StatusColorSettingsScreen::closeRequested);
    // Only a plain Escape asks to close; Escape with Shift held does not.
    QTest::keyClick(&screen, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(closing.count(), 0);
    QTest::keyClick(&screen, Qt::Key_Escape);
    EXPECT_EQ(closing.count(), 1);
}

TEST_F(StatusColorSettingsScreenTest, PickerStandsBesideTheInspectorOnlyWhenThereIsRoom)
{
    QWidget* picker = child<QWidget>(QStringLiteral("status-color-picker"));
    QWidget* inspector = child<QWidget>(QStringLiteral("status-color-inspector"));
    QWidget* row = picker->parentWidget();
    // 760 is the edge: at 759 the picker and the inspector stack, and at 760 they stand side by
    // side.
    for (const int rowWidth : {759, 760}) {
        // The page around the row (margins, a scroll bar that may come and go) decides the
        // window width that gives the row this width.
        for (int attempt = 0; attempt < 4 && row->width() != rowWidth; ++attempt) {
            // Grows or shrinks the window by the row's shortfall. It is retried up to four times,
            // because a scroll bar appearing or vanishing shifts the row width again.
            screen.resize(screen.width() + rowWidth - row->width(), 1100);
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(row->width(), rowWidth);
        // Side by side means the inspector sits to the right of the picker with the same top.
        const bool sideBySide = inspector->x() > picker->x() && inspector->y() == picker->y();
        EXPECT_EQ(sideBySide, rowWidth >= 760) << rowWidth;
    }
}

TEST(StatusColorPreviewPainterTest, TheHexadecimalTagShowsTheColourWithoutItsAlpha)
{
    // The alpha byte is dropped and digits are upper case; for example 0x800A0B0C shows as
    // "#0A0B0C".
    const std::pair<quint32, const char*> cases[] = {
        {0xFF2563EB, "#2563EB"}, {0x800A0B0C, "#0A0B0C"}, {0xFFFFFFFF, "#FFFFFF"}};
    for (const auto& [accent, expected] : cases) {
        StatusColorPreviewPainter preview;
        preview.visual.accent = accent;
        EXPECT_EQ(preview.hexTag(), QLatin1StringView(expected));
    }
}

TEST_F(StatusColorSettingsScreenTest, ChipsWrapWholeInsteadOfBeingCut)
{
    struct Case
    {
        int windowWidth;
        bool selectionChipsWrap;
        bool previewChipsWrap;
    };
    // At 1000 px neither chip group wraps, at 700 only the selection chips wrap, and at 420 both
    // do.
    const Case cases[] = {{1000, false, false}, {700, true, false}, {420, true, true}};
    for (const Case& c : cases) {
        screen.resize(c.windowWidth, 1100);
        QCoreApplication::processEvents();
        for (const auto& [prefix, wraps] :
             {std::pair(QStringLiteral("status-color-chip-"), c.selectionChipsWrap),
              std::pair(QStringLiteral("status-color-preview-"), c.previewChipsWrap)}) {
            // Each distinct chip top counts as a row, so more than one row means the chips
            // wrapped.
            std::set<int> rows;
            for (const QString& status : DialogStatus::all()) {
                const QString key = prefix + status;
                const QWidget* chip = child<QWidget>(key);
                const std::string name = key.toStdString() + " at " + std::to_string(c.windowWidth);
                // Its whole label and tag ("Default", "Custom") show, inside its card.
                EXPECT_GE(chip->width(), chip->sizeHint().width()) << name;
                // The chip's whole frame must lie inside its card's layout contents, not be
                // clipped at the card's edge.
                EXPECT_TRUE(
                    chip->parentWidget()->layout()->contentsRect().contains(chip->geometry()))
                    << name;
                rows.insert(chip->y());
            }
            EXPECT_EQ(rows.size() > 1, wraps) << prefix.toStdString() << c.windowWidth;
            // Rows stand 8 px apart.
            if (rows.size() > 1) {
                // The gap between the first two rows is measured from DONE's height, so the chips
                // in a group are taken to share one height.
                const int chipHeight = child<QWidget>(prefix + DialogStatus::done)->height();
                EXPECT_EQ(*std::next(rows.begin()) - *rows.begin(), chipHeight + 8);
            }
        }
    }
}

} // namespace
} // namespace vellora
