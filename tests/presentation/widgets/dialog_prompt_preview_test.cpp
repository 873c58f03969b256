/*
 * Checks how the prompt preview maps between the source text and the whitespace-collapsed text it
 * shows. The collapsed helper builds the projection that both tests use. The static
 * displayHighlights converts source ranges to display ranges. The widget tests lay out a 300 px
 * wide preview and map source ranges to painted rectangles and screen points back to source
 * offsets.
 */
#include "presentation/widgets/dialog_prompt_preview.h"

#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/match_highlighted_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

DialogPromptTextProjection collapsed(const QString& text)
{
    // 320 is passed to fromSource with collapsing on; a range at 390 in a 400-character source
    // lies past what the projection keeps.
    return DialogPromptTextProjection::fromSource(
        320, DialogPromptTextProjection::Whitespace::collapse, text);
}

TEST(DialogPromptPreviewTest, HighlightsArePaintedWhereTheShownTextHasThem)
{
    // "a  b\n\nc" shows as "a b c": source 3..7 ("b\n\nc") is display 2..5.
    const DialogPromptTextProjection projection = collapsed(u"a  b\n\nc"_s);
    ASSERT_EQ(projection.text, u"a b c"_s);
    const QList<TextMatchHighlight> shown = DialogPromptPreview::displayHighlights(
        projection, {TextMatchHighlight{{3, 7}, true, true}, TextMatchHighlight{{0, 1}}});
    const QList<TextMatchHighlight> expected{TextMatchHighlight{{2, 5}, true, false},
                                             TextMatchHighlight{{0, 1}, false, false}};
    EXPECT_EQ(shown, expected);
    // A range the preview cut off paints nothing.
    EXPECT_TRUE(DialogPromptPreview::displayHighlights(collapsed(QString(400, u'x')),
                                                       {TextMatchHighlight{{390, 395}}})
                    .isEmpty());
}

class DialogPromptPreviewWidgetTest : public ::testing::Test
{
protected:
    void show(const QString& text)
    {
        // Highlights start empty, and the height comes from heightForWidth so every line of the
        // text is laid out in the box.
        preview.setContent(collapsed(text), theme.textTheme.bodyMedium, 1.0, {});
        preview.resize(300, preview.heightForWidth(300));
        preview.show();
    }

    const AppThemeData& theme = AppThemeCatalog::of(AppThemeId::lumen).theme;
    DialogPromptPreview preview;
};

TEST_F(DialogPromptPreviewWidgetTest, ASourceRangeMapsToTheBoxItIsPaintedIn)
{
    show(u"   hello   world"_s);
    EXPECT_EQ(preview.text(), u"hello world"_s);
    // Source 3..8 is "hello" after three leading spaces, and 11..16 is "world" after three more,
    // collapsed to one.
    const QRectF hello = preview.localRectForSourceRange({3, 8});
    const QRectF world = preview.localRectForSourceRange({11, 16});
    ASSERT_FALSE(hello.isNull());
    ASSERT_FALSE(world.isNull());
    EXPECT_LT(hello.right(), world.left());
    const QRectF both = preview.localRectForSourceRange({3, 16});
    EXPECT_TRUE(both.contains(hello) && both.contains(world));
    // The leading spaces have no display counterpart, so their rectangle is null rather than a
    // zero-width box.
    EXPECT_TRUE(preview.localRectForSourceRange({0, 3}).isNull()) << "trimmed away";
}

TEST_F(DialogPromptPreviewWidgetTest, APointMapsToTheSourceOffsetUnderIt)
{
    show(u"   hello   world"_s);
    const QRectF world = preview.localRectForSourceRange({11, 16});
    // The point is 1 px inside the left edge of "world", vertically centred, so it falls on that
    // word's first character.
    const QPoint onW = preview.mapToGlobal(QPoint(int(world.left()) + 1, int(world.center().y())));
    EXPECT_EQ(preview.sourceTextOffsetForGlobalOffset(onW), 11);
}

} // namespace
} // namespace vellora
