/*
 * Checks the three sidebar separator rows: the status and done-day separators, which act as
 * accessible buttons that emit toggleRequested with their group key, and the priority separator,
 * which shows a centred pill and takes no taps. Each test themes a fresh widget, resizes it to
 * rowWidth and gives it data. It then checks the fixed height, the object name, the accessible
 * name and state, and the rectangles the layout exposes. Painting is checked by rendering into an
 * image and sampling pixel colour and alpha, which is how the status dot and the fading lines are
 * verified.
 */
#include "presentation/screens/workspace_sidebar/conversation_done_day_separator.h"
#include "presentation/screens/workspace_sidebar/conversation_list_extent_resolver.h"
#include "presentation/screens/workspace_sidebar/conversation_priority_separator.h"
#include "presentation/screens/workspace_sidebar/conversation_status_separator.h"

#include "core/status_color_palette.h"
#include "presentation/status_colors/status_color_resolver.h"
#include "presentation/theme/app_theme_catalog.h"

#include <QAccessible>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Every separator is resized to this width, so the chevron's right edge must equal 280 and centred
// parts must sit at x = 140.
constexpr int rowWidth = 280;

class ConversationSeparatorViewsTest : public ::testing::Test
{
protected:
    // Starts from a fully transparent image, so any pixel the widget leaves unpainted reads alpha
    // 0 and the fade checks can compare alpha values directly.
    static QImage rendered(QWidget& widget)
    {
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        widget.render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    }

    // Whether any pixel of the box is painted in about `color`.
    static bool paintsColorIn(const QImage& image, const QRectF& box, const QColor& color)
    {
        // toAlignedRect rounds the box outwards, and the intersection keeps every pixelColor call
        // inside the image.
        const QRect pixels = box.toAlignedRect().intersected(image.rect());
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Only near-opaque pixels count, and each channel may differ by up to 23, so
                // anti-aliased edges blended with the transparent background do not match by
                // accident.
                if (pixel.alpha() > 200 && std::abs(pixel.red() - color.red()) < 24 &&
                    std::abs(pixel.green() - color.green()) < 24 &&
                    std::abs(pixel.blue() - color.blue()) < 24)
                    return true;
            }
        }
        return false;
    }

    AppThemeData theme = AppThemeCatalog::of(AppThemeId::lumen).theme;
    StatusColorResolver colors{StatusColorPalette::defaults()};
};

TEST_F(ConversationSeparatorViewsTest, StatusSeparatorReadsOutItsGroupAndAsksToToggleIt)
{
    ConversationStatusSeparator separator;
    separator.setTheme(theme);
    separator.resize(rowWidth, separator.height());
    // The third value is the collapsed flag: false here is read back below as expanded and not
    // collapsed.
    separator.setSeparator({u"EXECUTING"_s, 3, false}, colors);

    EXPECT_EQ(separator.height(), ConversationListSeparatorHeights::status);
    EXPECT_EQ(separator.objectName(), u"conversation-status-separator-EXECUTING"_s);
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(&separator);
    ASSERT_TRUE(a11y);
    EXPECT_EQ(a11y->role(), QAccessible::Button);
    EXPECT_EQ(a11y->text(QAccessible::Name), u"Executing (3)"_s);
    EXPECT_TRUE(a11y->state().expanded);
    EXPECT_FALSE(a11y->state().collapsed);

    // A recycled row shows another group.
    separator.setSeparator({u"BLOCKED_ON_REVIEW"_s, 12, true}, colors);
    EXPECT_EQ(separator.objectName(), u"conversation-status-separator-BLOCKED_ON_REVIEW"_s);
    // Underscores become spaces and each word is capitalised before the count: BLOCKED_ON_REVIEW
    // with 12 gives Blocked On Review (12).
    EXPECT_EQ(a11y->text(QAccessible::Name), u"Blocked On Review (12)"_s);
    EXPECT_TRUE(a11y->state().collapsed);

    QSignalSpy toggles(&separator, &ConversationStatusSeparator::toggleRequested);
    // The spy is created after the recycle, so both emissions carry the newer key; the mouse click
    // and the accessible press action each emit once, which gives two.
    QTest::mouseClick(&separator, Qt::LeftButton, {}, QPoint(rowWidth / 2, 11));
    a11y->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(toggles.count(), 2);
    EXPECT_EQ(toggles.at(0).at(0).toString(), u"BLOCKED_ON_REVIEW"_s);
}

TEST_F(ConversationSeparatorViewsTest, StatusSeparatorLaysItsPartsOutInARow)
{
    ConversationStatusSeparator separator;
    separator.setTheme(theme);
    separator.resize(rowWidth, separator.height());
    separator.setSeparator({u"DONE"_s, 2, false}, colors);

    const QRectF count = separator.countRect();
    const QRectF chevron = separator.chevronRect();
    // The count starts past the status dot plus a 6-pixel gap, and at least 12 pixels must
    // separate it from the chevron so that the line can be drawn between them.
    EXPECT_GT(count.left(), ConversationStatusSeparator::dotSize + 6);
    EXPECT_LT(count.right() + 8 + 4, chevron.left()) << "room for the line";
    EXPECT_EQ(chevron.right(), rowWidth);
    EXPECT_EQ(chevron.size(), QSizeF(16, 16));

    const QImage image = rendered(separator);
    const QColor done = QColor::fromRgba(colors.resolve(u"DONE"_s).accent);
    EXPECT_EQ(separator.statusColor(), done);
    // The box covering x 0 to 6 and y 8 to 14 is where the dot must show the DONE accent.
    EXPECT_TRUE(paintsColorIn(image, QRectF(0, 8, 6, 6), done)) << "the status dot";
    // The line after the count fades out towards the chevron.
    const int lineY = separator.height() / 2;
    // Alpha is sampled on the middle row 10 pixels after the count; 6 pixels before the chevron it
    // must have dropped below a quarter of that value.
    const int lineStart = image.pixelColor(int(count.right()) + 10, lineY).alpha();
    EXPECT_GT(lineStart, 60);
    EXPECT_LT(image.pixelColor(int(chevron.left()) - 6, lineY).alpha(), lineStart / 4);
}

TEST_F(ConversationSeparatorViewsTest, DoneDaySeparatorReadsOutItsDayAndAsksToToggleIt)
{
    ConversationDoneDaySeparator separator;
    separator.setTheme(theme);
    separator.resize(rowWidth, separator.height());
    // The fields are the day key, its shown label, the task count and the collapsed flag; the key
    // forms the object name and the toggle argument, and the label forms the accessible name.
    separator.setSeparator({u"2025-01-05"_s, u"Jan 5, 2025"_s, 2, true});

    EXPECT_EQ(separator.height(), ConversationListSeparatorHeights::doneDay);
    EXPECT_EQ(separator.objectName(), u"conversation-done-day-separator-2025-01-05"_s);
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(&separator);
    ASSERT_TRUE(a11y);
    EXPECT_EQ(a11y->role(), QAccessible::Button);
    EXPECT_EQ(a11y->text(QAccessible::Name), u"Jan 5, 2025 (2)"_s);
    EXPECT_TRUE(a11y->state().collapsed);
    // The text is centred: the chevron's width is balanced on the right.
    EXPECT_EQ(separator.textRect().center().x(), rowWidth / 2.0);

    QSignalSpy toggles(&separator, &ConversationDoneDaySeparator::toggleRequested);
    // A click at (5, 8), near the left edge and away from the text, still toggles, so the whole
    // row takes the press.
    QTest::mouseClick(&separator, Qt::LeftButton, {}, QPoint(5, 8));
    ASSERT_EQ(toggles.count(), 1);
    EXPECT_EQ(toggles.at(0).at(0).toString(), u"2025-01-05"_s);
}

TEST_F(ConversationSeparatorViewsTest, PrioritySeparatorCentresItsPillAndTakesNoTaps)
{
    ConversationPrioritySeparator separator;
    separator.setTheme(theme);
    separator.resize(rowWidth, separator.height());
    separator.setPriority(5);

    EXPECT_EQ(separator.height(), ConversationListSeparatorHeights::priority);
    EXPECT_EQ(separator.accessibleName(), u"Priority 5"_s);
    const QRectF pill = separator.pillRect();
    EXPECT_DOUBLE_EQ(pill.center().x(), rowWidth / 2.0);
    EXPECT_LE(pill.height(), ConversationListSeparatorHeights::priority);
    // The pill must be wider than its padding on both sides combined, so the priority text has
    // room inside it.
    EXPECT_GT(pill.width(), 2 * ConversationPrioritySeparator::pillHorizontalPadding);

    // The line fades out towards both ends.
    const QImage image = rendered(separator);
    // The line is sampled on row 13: 4 pixels left of the pill it must be fairly opaque, while at
    // x 1 and at x 278 it must be under a quarter of that.
    const int nearPill = image.pixelColor(int(pill.left()) - 4, 13).alpha();
    EXPECT_GT(nearPill, 40);
    EXPECT_LT(image.pixelColor(1, 13).alpha(), nearPill / 4);
    EXPECT_LT(image.pixelColor(rowWidth - 2, 13).alpha(), nearPill / 4);
}

} // namespace
} // namespace vellora
