/*
 * Drives DialogCard, the widget that draws one prompt in the timeline, by feeding it
 * DialogCardInputs through setInputs and sending it synthetic mouse, hover and accessibility
 * events. Its height and piece rectangles are compared against the DialogTimelineLayoutMetrics
 * extent for the same item, so the card and the timeline must agree to within rounding. Each
 * animation runs on the test::ManualClock passed to the card's constructor, so time moves only
 * when a test calls advance. setInputs also recycles a card for another dialog, and several tests
 * check that a rebind replaces keys, buttons and looks at once. The last group covers the
 * attachment strip, its animated action buttons and thumbnail decoding through
 * AttachmentThumbnailLoader.
 */
#include "presentation/screens/workspace_pane/attachment_thumbnail_loader.h"
#include "presentation/screens/workspace_pane/dialog_attachment_preview_strip.h"
#include "presentation/screens/workspace_pane/dialog_card.h"
#include "presentation/screens/workspace_pane/dialog_reorder_menu_button.h"

#include "core/dialog_status.h"
#include "core/utils/time_utils.h"
#include "presentation/screens/workspace_pane/dialog_creation_date_label.h"
#include "presentation/screens/workspace_pane/dialog_status_badge.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/clock_animation.h"
#include "presentation/widgets/dialog_prompt_preview.h"
#include "presentation/widgets/match_highlighted_text.h"
#include "presentation/widgets/meta_badge.h"
#include "presentation/widgets/prompt_copy_split_button.h"
#include "support/future_wait.h"
#include "support/manual_clock.h"
#include "support/shown_tool_tip.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// now lies three hours after createdAt, so each age badge in these tests reads "3h".
constexpr qint64 createdAt = 1'700'000'000'000;
constexpr qint64 now = createdAt + 3 * 3'600'000;

// An open dialog at version 2. The id varies per test so that signals and object names can be
// checked for it.
DialogListItem promptItem(const QString& id, const QString& draft)
{
    DialogListItem item;
    item.dialog.id = id;
    item.dialog.status = DialogStatus::open;
    item.dialog.currentVersionNumber = 2;
    item.dialog.draftText = draft;
    item.dialog.createdAt = createdAt;
    item.dialog.updatedAt = createdAt;
    return item;
}

// Repeats word0 to word9, joined by spaces, so long text can wrap at word boundaries; words(3) is
// "word0 word1 word2".
QString words(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(u"word"_s + QString::number(i % 10));
    return list.join(u' ');
}

class DialogCardTest : public ::testing::Test
{
protected:
    // Shares the fixture's theme, metrics and now with the expectations, so card and metrics
    // measure alike. The attachment count is copied from the item.
    DialogCardInputs inputsFor(const DialogListItem& item) const
    {
        DialogCardInputs inputs;
        inputs.item = item;
        inputs.attachmentCount = item.attachmentCount;
        inputs.theme = theme;
        inputs.metrics = metrics;
        inputs.nowMs = now;
        return inputs;
    }

    // Pieces are laid out on the resize the card gets when shown.
    static void place(DialogCard& card, int width)
    {
        // The height comes from heightForWidth, so the card is shown at exactly the height it
        // reports for that width.
        card.resize(width, card.heightForWidth(width));
        card.show();
    }

    // The lowest bottom edge among the pieces the card shows.
    static int lastPieceBottom(const DialogCard& card)
    {
        // Only direct children visible to the card count, which leaves out nested parts such as
        // buttons inside other pieces.
        int bottom = 0;
        for (const QWidget* child : card.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisibleTo(&card))
                bottom = std::max(bottom, child->geometry().y() + child->height());
        }
        return bottom;
    }

    // Collects MetaBadges lying below the top of the preview's parent, so header badges such as
    // status and version are left out. They are then sorted by row and then by x, giving reading
    // order across wrapped runs.
    static QStringList footerLabels(const DialogCard& card)
    {
        QList<const QWidget*> pieces;
        for (const MetaBadge* badge : card.findChildren<MetaBadge*>(Qt::FindDirectChildrenOnly)) {
            if (badge->isVisibleTo(&card) && badge->y() > card.preview()->parentWidget()->y())
                pieces.append(badge);
        }
        std::ranges::sort(pieces, [](const QWidget* a, const QWidget* b) {
            return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
        });
        QStringList labels;
        for (const QWidget* piece : pieces)
            labels.append(static_cast<const MetaBadge*>(piece)->label());
        return labels;
    }

    // Starts at now, so animation times and the nowMs passed in inputs agree.
    test::ManualClock clock{now};
    const AppThemeData& theme = AppThemeCatalog::of(AppThemeId::neon).theme;
    const DialogTimelineLayoutMetrics metrics = DialogTimelineLayoutMetrics::fromTheme(theme);
};

// Defaults are collapsed, attachments folded, creation date shown and a width of 560.
struct ExtentCase
{
    const char* name;
    QString text;
    QStringList tags = {};
    int attachments = 0;
    bool expanded = false;
    bool showAllAttachments = false;
    bool showCreationDate = true;
    int width = 560;
};

TEST_F(DialogCardTest, IsExactlyAsTallAsTheTimelineMeasuresIt)
{
    // Blank lines and an indented line matter only to the expanded case, which keeps line breaks
    // and indentation.
    const QString paragraphs = words(60) + u"\n\n"_s + words(120) + u"\n  indented\n"_s + words(40);
    // The widths range from 12, below the card's own insets, to 1400, and the narrow cases force
    // badges and tiles to wrap.
    const std::vector<ExtentCase> cases = {
        {"empty", QString()},
        {"320 characters, shown whole", QString(320, u'a')},
        {"321 characters, cut", QString(321, u'a')},
        {"long words, collapsed", words(200)},
        {"long, expanded", paragraphs, {}, 0, true},
        {"tags", u"Tidy up"_s, {u"backend"_s, u"needs review"_s, u"a rather long tag name"_s}},
        {"one attachment", u"p"_s, {}, 1},
        {"four attachments", u"p"_s, {}, 4},
        {"five attachments, folded", u"p"_s, {}, 5},
        {"five attachments, all shown, narrow", u"p"_s, {}, 5, false, true, true, 200},
        {"wide", words(80), {u"x"_s}, 2, false, false, true, 1400},
        {"narrow: badges wrap",
         words(80),
         {u"alpha"_s, u"beta"_s, u"gamma"_s},
         3,
         false,
         false,
         true,
         180},
        {"without creation date", words(30), {u"alpha"_s}, 0, false, false, false},
        {"narrower than its insets", u"p"_s, {}, 0, false, false, true, 12},
    };
    for (const ExtentCase& c : cases) {
        SCOPED_TRACE(c.name);
        DialogListItem item = promptItem(u"d1"_s, c.text);
        item.tagNames = c.tags;
        item.attachmentCount = c.attachments;
        DialogCardInputs inputs = inputsFor(item);
        inputs.isPromptExpanded = c.expanded;
        inputs.showAllAttachments = c.showAllAttachments;
        inputs.showCreationDate = c.showCreationDate;

        // A fresh card per case, so no state carries over from one case to the next.
        DialogCard card(clock);
        card.setInputs(inputs);
        place(card, c.width);
        const qreal extent = metrics.dialogExtentFor(item, c.expanded, c.showAllAttachments,
                                                     c.showCreationDate, now, c.width);
        // The layout's own height must match the extent to floating-point precision. The widget
        // height is an integer, so it gets half a pixel of slack.
        EXPECT_NEAR(card.pieceLayout().height, extent, 1e-6);
        EXPECT_NEAR(card.height(), extent, 0.5);
        // Below the lowest visible piece come 12 and then 10 px before the card's bottom edge.
        EXPECT_EQ(lastPieceBottom(card) + 12 + 10, card.height());

        // The text is painted as it was measured.
        const QRectF text = card.pieceLayout().text;
        const QWidget* shownText = card.preview();
        EXPECT_NEAR(shownText->height(), text.height(), 0.5);
        // Only checked for non-empty text. The measured rectangle for empty text is one line tall.
        if (!c.text.isEmpty()) {
            EXPECT_NEAR(shownText->heightForWidth(shownText->width()), text.height(), 1.0);
        }

        // Footer pieces never overlap, and each run stays left of the copy button's room
        // unless one piece alone is wider.
        const QList<QRectF>& footer = card.pieceLayout().footerBadges;
        // Footer runs start at x 10, and footerBadgeWidth gives how far right they may reach. A
        // badge that starts a run and is the run's only badge may pass that limit.
        const qreal badgeRight = 10 + metrics.footerBadgeWidth(text.width());
        for (qsizetype i = 0; i < footer.size(); ++i) {
            for (qsizetype j = i + 1; j < footer.size(); ++j)
                EXPECT_FALSE(footer[i].intersects(footer[j])) << i << " and " << j;
            const bool alone =
                footer[i].left() == 10 && (i + 1 == footer.size() || footer[i + 1].left() == 10);
            if (!alone) {
                EXPECT_LE(footer[i].right(), badgeRight + 1e-6) << i;
            }
        }
    }
}

TEST_F(DialogCardTest, CarriesItsKeysAndShowsTheCreationTimeOnlyWhenAsked)
{
    DialogListItem item = promptItem(u"d7"_s, u"Prompt"_s);
    item.tagNames = {u"alpha"_s};
    DialogCardInputs inputs = inputsFor(item);
    inputs.showCreationDate = true;
    DialogCard card(clock);
    card.setInputs(inputs);
    place(card, 600);
    // The object name carries the dialog id, and the date label shows formatTimestamp of
    // createdAt. The footer lists the tag and then the age.
    EXPECT_EQ(card.objectName(), u"dialogCardSurface-d7"_s);
    const auto* date = card.findChild<DialogCreationDateLabel*>(u"dialogCreationDateLabel"_s);
    ASSERT_NE(date, nullptr);
    EXPECT_TRUE(date->isVisibleTo(&card));
    EXPECT_EQ(date->text(), formatTimestamp(createdAt));
    EXPECT_EQ(footerLabels(card), (QStringList{u"alpha"_s, u"3h"_s}));

    inputs.showCreationDate = false;
    // Turning the flag off hides the same label object rather than replacing it.
    card.setInputs(inputs);
    EXPECT_FALSE(date->isVisibleTo(&card));
    EXPECT_EQ(footerLabels(card).last(), u"3h"_s) << "the footer ends with the age";
}

TEST_F(DialogCardTest, TheExpandButtonSaysWhatItWillDo)
{
    // A hundred words is long enough to need the expand button. Its tooltip names the action a
    // click would take, so it flips with isPromptExpanded.
    DialogCardInputs inputs = inputsFor(promptItem(u"d1"_s, words(100)));
    DialogCard card(clock);
    card.setInputs(inputs);
    EXPECT_EQ(card.expandButton()->toolTip(), u"Expand prompt"_s);
    inputs.isPromptExpanded = true;
    card.setInputs(inputs);
    EXPECT_EQ(card.expandButton()->toolTip(), u"Collapse prompt"_s);

    QSignalSpy toggled(&card, &DialogCard::togglePromptExpandedRequested);
    // The click only asks, emitting togglePromptExpandedRequested with the dialog id.
    card.expandButton()->click();
    ASSERT_EQ(toggled.size(), 1);
    EXPECT_EQ(toggled[0][0].toString(), u"d1"_s);
}

TEST_F(DialogCardTest, StatusBadgeAsksForTheNextStatusOrTheMenu)
{
    DialogCard card(clock);
    card.setInputs(inputsFor(promptItem(u"d1"_s, u"Prompt"_s)));
    place(card, 600);
    DialogStatusBadge* badge = card.statusBadge();
    EXPECT_EQ(badge->status(), u"OPEN"_s);
    // The badge is sized by metrics.metaBadgeSize, so the header the card draws matches what the
    // timeline measures.
    EXPECT_EQ(badge->badgeSize(), metrics.metaBadgeSize(u"OPEN"_s));

    QSignalSpy advance(&card, &DialogCard::advanceStatusRequested);
    QSignalSpy menu(&card, &DialogCard::statusMenuRequested);
    QSignalSpy open(&card, &DialogCard::openForEditingRequested);
    const QPoint middle = badge->badgeRect().center().toPoint();
    // A left click inside badgeRect asks for the status after OPEN, which is EXECUTING, and does
    // not also open the card for editing.
    QTest::mouseClick(badge, Qt::LeftButton, {}, middle);
    ASSERT_EQ(advance.size(), 1);
    EXPECT_EQ(advance[0][0].toString(), u"d1"_s);
    EXPECT_EQ(advance[0][1].toString(), u"EXECUTING"_s);
    EXPECT_EQ(open.size(), 0) << "the badge's click is not the card's";

    // A right click asks for the menu at the click's global position, passing the current status.
    QTest::mouseClick(badge, Qt::RightButton, {}, middle);
    ASSERT_EQ(menu.size(), 1);
    EXPECT_EQ(menu[0][1].toPoint(), badge->mapToGlobal(middle));
    EXPECT_EQ(menu[0][2].toString(), u"OPEN"_s);

    // The room of its shadow belongs to the card.
    QTest::mouseClick(badge, Qt::LeftButton, {}, QPoint(1, 1));
    // (1, 1) lies outside badgeRect but inside the badge widget, so the click falls through to the
    // card and opens it for editing.
    EXPECT_EQ(advance.size(), 1);
    EXPECT_EQ(open.size(), 1);
}

TEST_F(DialogCardTest, AScreenReaderReadsTheStatusBadgeAsAButtonNamedByItsStatus)
{
    DialogCard card(clock);
    card.setInputs(inputsFor(promptItem(u"d1"_s, u"Prompt"_s)));
    place(card, 600);
    // The accessible name is the status text, and the press action does what a left click does.
    // The same interface reports DONE after the card is rebound to a done dialog.
    QAccessibleInterface* badge = QAccessible::queryAccessibleInterface(card.statusBadge());
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->role(), QAccessible::Button);
    EXPECT_EQ(badge->text(QAccessible::Name), u"OPEN"_s);

    QSignalSpy advance(&card, &DialogCard::advanceStatusRequested);
    ASSERT_NE(badge->actionInterface(), nullptr);
    badge->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(advance.size(), 1);
    EXPECT_EQ(advance[0][1].toString(), u"EXECUTING"_s);

    DialogListItem done = promptItem(u"d1"_s, u"Prompt"_s);
    done.dialog.status = DialogStatus::done;
    card.setInputs(inputsFor(done));
    EXPECT_EQ(badge->text(QAccessible::Name), u"DONE"_s);
}

TEST_F(DialogCardTest, HistoryAndReorderButtonsStandAtBothEndsOfTheHeaderActions)
{
    DialogCard card(clock);
    card.setInputs(inputsFor(promptItem(u"d1"_s, u"Prompt"_s)));
    place(card, 600);
    // headerActions spans the button row. History sits flush left and reorder flush right, each a
    // headerButtonSize square.
    const QRectF actions = card.pieceLayout().headerActions;
    const qreal size = DialogCardLayout::headerButtonSize;
    // The middle slot is the delete button's.
    EXPECT_EQ(QRectF(card.historyButton()->geometry()),
              QRectF(actions.topLeft(), QSizeF(size, size)));
    EXPECT_EQ(QRectF(card.reorderButton()->geometry()),
              QRectF(actions.topRight() - QPointF(size, 0), QSizeF(size, size)));
    EXPECT_EQ(card.reorderButton()->objectName(), u"dialogReorderMenuButton-d1"_s);

    QSignalSpy history(&card, &DialogCard::versionHistoryRequested);
    card.historyButton()->click();
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0][0].toString(), u"d1"_s);

    // Rebound to another prompt, the button carries that prompt's key.
    card.setInputs(inputsFor(promptItem(u"d2"_s, u"Other"_s)));
    EXPECT_EQ(card.reorderButton()->objectName(), u"dialogReorderMenuButton-d2"_s);
}

TEST_F(DialogCardTest, ATagBadgeOffersToRemoveItsTagWhileHovered)
{
    DialogListItem item = promptItem(u"d1"_s, u"Prompt"_s);
    // A tag written as markup checks that its tooltip and accessible name show it as literal text.
    item.tagNames = {u"alpha"_s, u"<b>beta</b>"_s};
    DialogCard card(clock);
    card.setInputs(inputsFor(item));
    place(card, 560);
    // Finds a remove button by its accessible name, "Remove " plus the tag, among all descendants
    // of the card.
    const auto removeButton = [&](const QString& tag) -> AttachmentPreviewActionButton* {
        for (auto* button : card.findChildren<AttachmentPreviewActionButton*>())
            if (button->accessibleName() == u"Remove "_s + tag)
                return button;
        return nullptr;
    };
    const auto badgeOf = [&](const QString& tag) -> MetaBadge* {
        for (auto* badge : card.findChildren<MetaBadge*>())
            if (badge->label() == tag && badge->isVisibleTo(&card))
                return badge;
        return nullptr;
    };
    AttachmentPreviewActionButton* remove = removeButton(u"<b>beta</b>"_s);
    MetaBadge* badge = badgeOf(u"<b>beta</b>"_s);
    ASSERT_NE(remove, nullptr);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(test::shownToolTip(remove->toolTip()), u"Remove <b>beta</b>"_s);
    // Over the badge's top-right corner, 11 px above and 8 px right of it.
    EXPECT_EQ(remove->geometry().topRight(), badge->geometry().topRight() + QPoint(8, -11));
    // The button starts hidden. isShown reports its target state, not how far its animation has
    // got.
    EXPECT_FALSE(remove->isShown());

    // Enter and Leave are sent straight to the badge. Each toggles only that badge's own remove
    // button.
    QEnterEvent enter(QPointF(2, 2), badge->mapToGlobal(QPointF(2, 2)),
                      badge->mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(badge, &enter);
    EXPECT_TRUE(remove->isShown());
    EXPECT_FALSE(removeButton(u"alpha"_s)->isShown()) << "only the hovered badge's";
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(badge, &leave);
    EXPECT_FALSE(remove->isShown());

    QSignalSpy removed(&card, &DialogCard::removeTagRequested);
    // The click reports both the dialog id and the raw tag text.
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.at(0).at(0).toString(), u"d1"_s);
    EXPECT_EQ(removed.at(0).at(1).toString(), u"<b>beta</b>"_s);

    // Bound to a prompt with fewer tags, the buttons left over go with their badges.
    item.tagNames = {u"gamma"_s};
    card.setInputs(inputsFor(item));
    // After the rebind no button answers to "alpha" any more, and the one for "gamma" is not
    // hidden.
    EXPECT_EQ(removeButton(u"alpha"_s), nullptr);
    ASSERT_NE(removeButton(u"gamma"_s), nullptr);
    EXPECT_FALSE(removeButton(u"gamma"_s)->isHidden());
    // Any other direct-child remove button left over from the earlier tags must be hidden.
    for (auto* button :
         card.findChildren<AttachmentPreviewActionButton*>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(button == removeButton(u"gamma"_s) || button->isHidden());
}

TEST_F(DialogCardTest, HoveringTheStatusBadgeRaisesItsShadowOverTime)
{
    DialogCard card(clock);
    card.setInputs(inputsFor(promptItem(u"d1"_s, u"Prompt"_s)));
    DialogStatusBadge* badge = card.statusBadge();
    // A move to the centre of badgeRect starts hover at once, with a pointing-hand cursor, but the
    // strength starts at 0.
    QMouseEvent move(QEvent::MouseMove, badge->badgeRect().center(),
                     badge->mapToGlobal(badge->badgeRect().center()), Qt::NoButton, Qt::NoButton,
                     {});
    QCoreApplication::sendEvent(badge, &move);
    EXPECT_TRUE(badge->isHovered());
    EXPECT_EQ(badge->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(badge->hoverStrength(), 0.0);
    clock.advance(DialogStatusBadge::hoverDurationMs / 2);
    // Halfway through hoverDurationMs the strength is already past 0.5, so it rises faster than
    // linear at first. It is exactly 1 once the duration has passed.
    EXPECT_GT(badge->hoverStrength(), 0.5);
    EXPECT_LT(badge->hoverStrength(), 1.0);
    clock.advance(DialogStatusBadge::hoverDurationMs);
    EXPECT_EQ(badge->hoverStrength(), 1.0);
}

class DialogCardTextClickTest : public DialogCardTest
{
protected:
    void SetUp() override
    {
        // The prompt begins with three spaces that the collapsed preview trims, which the caret
        // test below relies on.
        card.setInputs(inputsFor(promptItem(u"d1"_s, u"   Leading spaces collapse away"_s)));
        place(card, 600);
        card.show();
        text = card.preview();
    }

    // The press goes through QTest, but the release is built by hand, so it can land somewhere
    // else without any move event in between.
    void pressAndRelease(const QPoint& from, const QPoint& to)
    {
        QTest::mousePress(text, Qt::LeftButton, {}, from);
        QMouseEvent release(QEvent::MouseButtonRelease, to, text->mapToGlobal(QPointF(to)),
                            Qt::LeftButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(text, &release);
    }

    DialogCard card{clock};
    QWidget* text = nullptr;
};

TEST_F(DialogCardTextClickTest, AClickIsAPressAndReleaseAtMostFourPixelsApart)
{
    QSignalSpy open(&card, &DialogCard::openForEditingRequested);
    // Moves of 4 px along one axis still count as clicks. (3, 3) does not, although neither axis
    // moves more than 4, so the limit is on distance rather than per axis.
    const QPoint start(20, text->height() / 2);
    struct Case
    {
        QPoint moved;
        bool click;
    };
    for (const Case& c : {Case{{0, 0}, true}, Case{{4, 0}, true}, Case{{0, -4}, true},
                          Case{{5, 0}, false}, Case{{3, 3}, false}}) {
        const qsizetype before = open.size();
        pressAndRelease(start, start + c.moved);
        EXPECT_EQ(open.size() - before, c.click ? 1 : 0) << c.moved.x() << "," << c.moved.y();
    }
    ASSERT_FALSE(open.isEmpty());
    EXPECT_EQ(open[0][0].toString(), u"d1"_s);
}

TEST_F(DialogCardTextClickTest, APressWithBothButtonsRecordsNothing)
{
    QSignalSpy open(&card, &DialogCard::openForEditingRequested);
    // The press reports the right button with both buttons held, so the later left release finds
    // no recorded press and emits nothing.
    const QPointF at(20, text->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, text->mapToGlobal(at), Qt::RightButton,
                      Qt::LeftButton | Qt::RightButton, {});
    QCoreApplication::sendEvent(text, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, text->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, {});
    QCoreApplication::sendEvent(text, &release);
    EXPECT_EQ(open.size(), 0);
}

TEST_F(DialogCardTextClickTest, OnTheActiveCardAClickPutsTheCaretUnderIt)
{
    // On the active card a click on the text asks to reveal the composer at that position, not to
    // open the card.
    DialogCardInputs inputs = card.inputs();
    inputs.isActive = true;
    card.setInputs(inputs);
    QSignalSpy revealAt(&card, &DialogCard::revealComposerAtRequested);
    QSignalSpy open(&card, &DialogCard::openForEditingRequested);
    pressAndRelease(QPoint(0, text->height() / 2), QPoint(0, text->height() / 2));
    ASSERT_EQ(revealAt.size(), 1);
    EXPECT_EQ(revealAt[0][0].toString(), u"d1"_s);
    // The shown text starts after the three leading spaces of the prompt.
    EXPECT_EQ(revealAt[0][1].value<qsizetype>(), 3);
    EXPECT_EQ(open.size(), 0);
}

TEST_F(DialogCardTest, AClickOnTheSurfaceOpensOrRevealsTheComposer)
{
    DialogCardInputs inputs = inputsFor(promptItem(u"d1"_s, u"Prompt"_s));
    DialogCard card(clock);
    card.setInputs(inputs);
    place(card, 600);
    QSignalSpy open(&card, &DialogCard::openForEditingRequested);
    QSignalSpy reveal(&card, &DialogCard::revealComposerRequested);
    // A point 4 px above the bottom in the middle is on the surface. (1, 1) lies in the clipped
    // corner, so it opens nothing.
    const QPoint onSurface(card.width() / 2, card.height() - 4);
    QTest::mouseClick(&card, Qt::LeftButton, {}, onSurface);
    EXPECT_EQ(open.size(), 1);
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(open.size(), 1) << "outside the rounded corner";

    // Once active, a surface click asks to reveal the composer instead of opening it for editing.
    inputs.isActive = true;
    card.setInputs(inputs);
    QTest::mouseClick(&card, Qt::LeftButton, {}, onSurface);
    EXPECT_EQ(open.size(), 1);
    ASSERT_EQ(reveal.size(), 1);
    EXPECT_EQ(reveal[0][0].toString(), u"d1"_s);
}

TEST_F(DialogCardTest, AMatchBeyondThePreviewShowsTheWholeText)
{
    // 300 a's, a space, 80 b's and " needle" make 388 characters. The needle starts at 382, well
    // past the 320-character preview.
    const QString body = QString(300, u'a') + u" "_s + QString(80, u'b') + u" needle"_s;
    DialogCardInputs inputs = inputsFor(promptItem(u"d1"_s, body));
    const qsizetype at = body.indexOf(u"needle"_s);
    inputs.highlights = {TextMatchHighlight{{at, at + 6}, true, true}};
    DialogCard card(clock);
    card.setInputs(inputs);
    // The highlight alone expands the card, so the tooltip says Collapse and the preview holds the
    // whole body.
    EXPECT_TRUE(card.isEffectivelyExpanded());
    EXPECT_EQ(card.expandButton()->toolTip(), u"Collapse prompt"_s);
    EXPECT_EQ(card.preview()->text(), body);
    const QList<TextMatchHighlight> painted{TextMatchHighlight{{at, at + 6}, true, false}};
    EXPECT_EQ(card.preview()->highlights(), painted)
        << "the current match keeps its mark; painted ranges count as exact";

    // With a highlight inside the first three characters the card folds back to the 320-character
    // preview.
    inputs.highlights = {TextMatchHighlight{{0, 3}}};
    card.setInputs(inputs);
    EXPECT_FALSE(card.isEffectivelyExpanded());
    EXPECT_EQ(card.expandButton()->toolTip(), u"Expand prompt"_s);
    EXPECT_EQ(card.preview()->text().size(), 320);
}

TEST_F(DialogCardTest, ARecycledCardShowsTheNewPrompt)
{
    // The first binding leaves tags, two attachments and an import in progress behind, to check
    // that none of it survives the rebind.
    DialogListItem first = promptItem(u"d1"_s, u"First prompt"_s);
    first.tagNames = {u"old"_s};
    first.attachmentCount = 2;
    DialogCardInputs firstInputs = inputsFor(first);
    firstInputs.isImportingAttachments = true;
    DialogCard card(clock);
    card.setInputs(firstInputs);
    place(card, 600);

    DialogListItem second = promptItem(u"d2"_s, QString());
    second.latestSavedText = u"Second prompt\nwith a second line"_s;
    second.dialog.status = DialogStatus::rejected;
    second.dialog.currentVersionNumber = 5;
    second.tagNames = {u"new"_s, u"newer"_s};
    card.setInputs(inputsFor(second));
    place(card, 600);

    EXPECT_EQ(card.objectName(), u"dialogCardSurface-d2"_s);
    // With no draft the saved text is shown, and the collapsed preview turns its line break into a
    // space.
    EXPECT_EQ(card.preview()->text(), u"Second prompt with a second line"_s);
    EXPECT_EQ(card.statusBadge()->status(), u"REJECTED"_s);
    EXPECT_EQ(footerLabels(card), (QStringList{u"new"_s, u"newer"_s, u"3h"_s}));
    const auto badges = card.findChildren<MetaBadge*>(Qt::FindDirectChildrenOnly);
    EXPECT_TRUE(std::ranges::any_of(badges, [&](const MetaBadge* badge) {
        // The version badge must sit in the header, with its centre above y 58 (10 + 48).
        return badge->label() == u"v5"_s && badge->geometry().center().y() < 10 + 48;
    })) << "the version badge stands in the header";
    EXPECT_EQ(card.findChild<QWidget*>(u"dialogAttachmentLoadingSpinner-d2"_s)->isVisibleTo(&card),
              false);
    // inputsFor leaves showCreationDate unset, so the extent is measured without the date.
    EXPECT_EQ(card.height(),
              qRound(metrics.dialogExtentFor(second, false, false, false, now, 600)));

    QSignalSpy advance(&card, &DialogCard::advanceStatusRequested);
    QTest::mouseClick(card.statusBadge(), Qt::LeftButton, {},
                      card.statusBadge()->badgeRect().center().toPoint());
    ASSERT_EQ(advance.size(), 1);
    EXPECT_EQ(advance[0][0].toString(), u"d2"_s);
    // The status after REJECTED is DRAFT.
    EXPECT_EQ(advance[0][1].toString(), u"DRAFT"_s) << "REJECTED wraps round";
}

TEST_F(DialogCardTest, ImportingShowsTheSpinnerBesideTheExpandButton)
{
    DialogCardInputs inputs = inputsFor(promptItem(u"d3"_s, u"p"_s));
    inputs.isImportingAttachments = true;
    DialogCard card(clock);
    card.setInputs(inputs);
    place(card, 600);
    const QWidget* spinner = card.findChild<QWidget*>(u"dialogAttachmentLoadingSpinner-d3"_s);
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isVisibleTo(&card));
    // The spinner is 14 × 14. right() + 1 is the first pixel past the expand button, so the
    // spinner starts 2 px after it.
    EXPECT_EQ(spinner->size(), QSize(14, 14));
    EXPECT_EQ(spinner->x(), card.expandButton()->geometry().right() + 1 + 2);
}

TEST_F(DialogCardTest, StateChangesAnimateButARebindShowsAtOnce)
{
    // The card is parented to a shown host. Before any change, shownLook is the plain look.
    QWidget host;
    host.resize(700, 400);
    DialogCardInputs inputs = inputsFor(promptItem(u"d1"_s, u"Prompt"_s));
    auto* card = new DialogCard(clock, &host);
    card->setInputs(inputs);
    card->setGeometry(20, 20, 600, card->heightForWidth(600));
    host.show();
    const int height = card->height();
    EXPECT_EQ(card->shownLook(), DialogCardSurfaceLook::of(theme, false, false, false));

    inputs.isActive = true;
    card->setInputs(inputs);
    const DialogCardSurfaceLook active = DialogCardSurfaceLook::of(theme, true, false, false);
    // An input change starts a fade over lookDurationMs. At half that time the look is still
    // between the two, and at the full time it equals the target.
    EXPECT_NE(card->shownLook(), active) << "nothing moves before time passes";
    clock.advance(DialogCard::lookDurationMs / 2);
    EXPECT_NE(card->shownLook(), active);
    clock.advance(DialogCard::lookDurationMs / 2);
    EXPECT_EQ(card->shownLook(), active);
    EXPECT_EQ(card->height(), height) << "the glow takes no room";

    // A drop target overrides the active look: primary outline, 1.5 px wide, with the drop
    // shadows.
    inputs.isAttachmentDropTarget = true;
    card->setInputs(inputs);
    clock.advance(DialogCard::lookDurationMs);
    const DialogCardSurfaceLook drop = card->shownLook();
    EXPECT_EQ(drop.outline, theme.colorScheme.primary) << "the drop target wins";
    EXPECT_EQ(drop.outlineWidth, 1.5);
    EXPECT_EQ(drop.shadows, appPrimaryDropShadows(theme));

    DialogCardInputs other = inputsFor(promptItem(u"d2"_s, u"Other"_s));
    // A rebind to another dialog jumps straight to that dialog's look.
    card->setInputs(other);
    EXPECT_EQ(card->shownLook(), DialogCardSurfaceLook::of(theme, false, false, false))
        << "a recycled card does not fade from the previous prompt's look";
}

TEST_F(DialogCardTest, TheCopyButtonFillsTheFooterRoomTheTimelineMeasured)
{
    // Runs at two metric scales to check that the copy button follows the scale it is measured at.
    for (const qreal scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        DialogListItem item = promptItem(u"d1"_s, words(40));
        item.tagNames = {u"alpha"_s, u"beta"_s};
        DialogCardInputs inputs = inputsFor(item);
        inputs.metrics = DialogTimelineLayoutMetrics::fromTheme(theme, scale);
        DialogCard card(clock);
        card.setInputs(inputs);
        place(card, 420);

        // The arrow is a child of the copy button and is named with the dialog id.
        const auto* arrow = card.findChild<QAbstractButton*>(u"dialogCopyTargetMenuButton-d1"_s);
        ASSERT_NE(arrow, nullptr);
        ASSERT_TRUE(card.copyButton()->isAncestorOf(arrow));
        EXPECT_TRUE(arrow->isVisibleTo(&card));
        const QSizeF measured = inputs.metrics.copyButtonSize();
        const QRect shown = card.copyButton()->geometry();
        EXPECT_NEAR(shown.width(), measured.width(), 0.5);
        EXPECT_NEAR(shown.height(), measured.height(), 0.5);
        // The copy button's right edge sits 10 px inside the card. Below its bottom come 12 and
        // then 10 px, as below the lowest piece in the extent test.
        EXPECT_EQ(shown.right() + 1, card.width() - 10);
        EXPECT_EQ(shown.bottom() + 1 + 12 + 10, card.height());
        for (const QRectF& badge : card.pieceLayout().footerBadges)
            EXPECT_LE(badge.right() + 10, shown.left() + 0.5) << "the badges keep 10 px off it";
    }
}

TEST_F(DialogCardTest, TheCopyButtonAsksToCopyTheCardsPrompt)
{
    // The card sits in a shown host, and menu rows are looked up from the host because the popup
    // is not the card's child.
    QWidget host;
    host.resize(700, 500);
    auto* card = new DialogCard(clock, &host);
    DialogCardInputs inputs = inputsFor(promptItem(u"d1"_s, u"Prompt"_s));
    inputs.promptTarget = PromptTarget::claudeCodeCli;
    card->setInputs(inputs);
    card->setGeometry(20, 20, 600, card->heightForWidth(600));
    host.show();
    QSignalSpy copy(card, &DialogCard::copyRequested);
    QSignalSpy copyTo(card, &DialogCard::copyToTargetRequested);
    QSignalSpy open(card, &DialogCard::openForEditingRequested);
    const auto menuRow = [&](const QString& target) {
        return host.findChild<QAbstractButton*>(u"promptTargetMenuItem-"_s + target);
    };

    // The primary half copies to the default target, sending only the dialog id.
    QTest::mouseClick(card->copyButton()->primaryButton(), Qt::LeftButton);
    ASSERT_EQ(copy.size(), 1);
    EXPECT_EQ(copy[0][0].toString(), u"d1"_s);

    auto* arrow = card->findChild<QAbstractButton*>(u"dialogCopyTargetMenuButton-d1"_s);
    // The arrow opens a menu of targets with the card's promptTarget checked. drainEvents lets the
    // menu open or close before the rows are looked up.
    QTest::mouseClick(arrow, Qt::LeftButton);
    test::drainEvents();
    ASSERT_NE(menuRow(u"claudeCodeCli"_s), nullptr);
    EXPECT_TRUE(menuRow(u"claudeCodeCli"_s)->isChecked()) << "the card's target is checked";
    // Picking a row sends the dialog id and the chosen target.
    QTest::mouseClick(menuRow(u"codexWeb"_s), Qt::LeftButton);
    test::drainEvents();
    ASSERT_EQ(copyTo.size(), 1);
    EXPECT_EQ(copyTo[0][0].toString(), u"d1"_s);
    EXPECT_EQ(copyTo[0][1].value<PromptTarget>(), PromptTarget::codexWeb);

    // Rebound to another prompt while the menu is open: nothing is copied.
    QTest::mouseClick(arrow, Qt::LeftButton);
    test::drainEvents();
    ASSERT_NE(menuRow(u"codexCli"_s), nullptr);
    // Rebinding while the menu is open closes it, so its rows vanish, and no copy signal fires.
    card->setInputs(inputsFor(promptItem(u"d2"_s, u"Other"_s)));
    test::drainEvents();
    EXPECT_EQ(menuRow(u"codexCli"_s), nullptr);
    EXPECT_EQ(copyTo.size(), 1);
    EXPECT_EQ(copy.size(), 1);
    EXPECT_EQ(open.size(), 0) << "the button's clicks are not the card's";
}

TEST(DialogCardSurfaceLookTest, SelectionWeightTintsTheSurface)
{
    const AppThemeData& lumen = AppThemeCatalog::of(AppThemeId::lumen).theme;
    // The selection weight is 1 when both flags are set, 0.5 with only the second and 0 with
    // neither.
    EXPECT_EQ(dialogCardSelectionWeight(true, true), 1.0);
    EXPECT_EQ(dialogCardSelectionWeight(false, true), 0.5);
    EXPECT_EQ(dialogCardSelectionWeight(false, false), 0.0);
    // The plain look has the base fill, the outline at weight 0 and no shadows. Hover moves the
    // outline to 0.5 and adds the hover shadows.
    const DialogCardSurfaceLook plain = DialogCardSurfaceLook::of(lumen, false, false, false);
    EXPECT_EQ(plain.fill, appBaseSurfaceColor(lumen));
    EXPECT_EQ(plain.outline, appInteractiveSurfaceOutlineColor(lumen, 0));
    EXPECT_TRUE(plain.shadows.empty());
    const DialogCardSurfaceLook hovered = DialogCardSurfaceLook::of(lumen, false, true, false);
    EXPECT_EQ(hovered.outline, appInteractiveSurfaceOutlineColor(lumen, 0.5));
    EXPECT_EQ(hovered.shadows, appPrimaryHoverShadows(lumen));
    // Active and hovered gives the subtle selection fill and the selected shadows.
    const DialogCardSurfaceLook active = DialogCardSurfaceLook::of(lumen, true, true, false);
    EXPECT_EQ(active.fill, appSubtleSelectionSurface(lumen));
    EXPECT_EQ(active.shadows, appPrimarySelectedShadows(lumen));
}

TEST_F(DialogCardTest, IsAnAccessibleListItemNamedByItsFirstLine)
{
    // The accessible name is the first line of the prompt with its leading spaces trimmed.
    DialogCardInputs inputs = inputsFor(promptItem(u"d1"_s, u"  Fix the login form\nthen ship"_s));
    DialogCard card(clock);
    card.setInputs(inputs);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&card);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::ListItem);
    EXPECT_EQ(accessible->text(QAccessible::Name), u"Fix the login form"_s);
    EXPECT_FALSE(accessible->state().selected);
    // The selected state follows isActive.
    inputs.isActive = true;
    card.setInputs(inputs);
    EXPECT_TRUE(accessible->state().selected);

    QSignalSpy reveal(&card, &DialogCard::revealComposerRequested);
    // The press action here acts on an active card, so it asks to reveal the composer.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(reveal.size(), 1);
}

} // namespace
} // namespace vellora

namespace vellora {
namespace {

// A name with no dot, only a leading dot, a trailing dot or no characters gives FILE. Otherwise
// the text after the last dot is upper-cased, so a.tar.gz gives GZ.
TEST(AttachmentExtensionLabelTest, IsTheExtensionInCapitalsElseFile)
{
    const struct
    {
        QString fileName;
        QString label;
    } cases[] = {
        {u"README"_s, u"FILE"_s},     {u".bashrc"_s, u"FILE"_s}, {u"name."_s, u"FILE"_s},
        {u"photo.jpeg"_s, u"JPEG"_s}, {u"a.tar.gz"_s, u"GZ"_s},  {u"Notes.Md"_s, u"MD"_s},
        {u""_s, u"FILE"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(attachmentExtensionLabel(c.fileName), c.label) << c.fileName.toStdString();
}

// The storage path is "attachments/<id>/<name>". The MIME type is set only when one is given.
Attachment attachmentNamed(const QString& id, const QString& name, const QString& mime = {})
{
    Attachment attachment;
    attachment.id = id;
    attachment.dialogId = u"d1"_s;
    attachment.originalFilename = name;
    attachment.storagePath = u"attachments/"_s + id + u"/"_s + name;
    if (!mime.isEmpty())
        attachment.mimeType = mime;
    return attachment;
}

class DialogCardAttachmentTest : public ::testing::Test
{
protected:
    // Builds count attachments with ids a0, a1, … and names file0.txt, file1.txt, …, and sets the
    // stored and listed counts alike.
    DialogCardInputs inputsWith(int count, bool showAll = false) const
    {
        DialogListItem item;
        item.dialog.id = u"d1"_s;
        item.dialog.status = DialogStatus::open;
        item.dialog.currentVersionNumber = 1;
        item.dialog.draftText = u"Look at these files"_s;
        item.dialog.createdAt = createdAt;
        item.dialog.updatedAt = createdAt;
        item.attachmentCount = count;
        DialogCardInputs inputs;
        inputs.item = item;
        inputs.attachmentCount = count;
        inputs.showAllAttachments = showAll;
        for (int i = 0; i < count; ++i)
            inputs.attachments.push_back(attachmentNamed(
                u"a"_s + QString::number(i), u"file"_s + QString::number(i) + u".txt"_s));
        inputs.theme = theme;
        inputs.metrics = DialogTimelineLayoutMetrics::fromTheme(theme);
        inputs.nowMs = now;
        return inputs;
    }

    static void place(DialogCard& card, int width)
    {
        card.resize(width, card.heightForWidth(width));
        card.show();
    }

    // Every tile lies within the room the layout keeps for the strip, 8 px inside it.
    static void expectTilesInsideTheRoom(const DialogCard& card)
    {
        // Maps each thumbnail's tileRect and the reveal tile into card coordinates. Each must be
        // 54 × 54 and lie in the section less 8 px at top and bottom.
        const QRectF room = card.pieceLayout().attachmentSection.adjusted(0, 8, 0, -8);
        const DialogAttachmentPreviewStrip& strip = *card.attachmentStrip();
        std::vector<QRect> tiles;
        for (const AttachmentPreviewThumbnail* thumbnail : strip.thumbnails())
            tiles.push_back(QRect(thumbnail->mapTo(&card, thumbnail->tileRect().topLeft()),
                                  thumbnail->tileRect().size()));
        if (const QWidget* reveal = strip.revealTile())
            tiles.push_back(QRect(reveal->mapTo(&card, QPoint(0, 0)), reveal->size()));
        for (const QRect& tile : tiles) {
            EXPECT_EQ(tile.size(), QSize(54, 54));
            EXPECT_TRUE(room.toAlignedRect().contains(tile)) << "tile outside its room";
        }
    }

    AppThemeData theme = AppThemeCatalog::of(AppThemeId::lumen).theme;
    test::ManualClock clock{now};
};

// Five files fold into four thumbnails and a "+1" reveal tile, and heightForWidth agrees with the
// height the card was placed at.
TEST_F(DialogCardAttachmentTest, FiveFilesShowFourAndARevealTileUntilAllAreAskedFor)
{
    DialogCard card(clock);
    card.setInputs(inputsWith(5));
    place(card, 420);
    const int collapsedHeight = card.height();
    DialogAttachmentPreviewStrip& strip = *card.attachmentStrip();
    ASSERT_TRUE(strip.isVisible());
    EXPECT_EQ(strip.thumbnails().size(), 4u);
    EXPECT_EQ(strip.revealLabel(), u"+1"_s);
    EXPECT_EQ(card.heightForWidth(card.width()), collapsedHeight);
    expectTilesInsideTheRoom(card);

    QSignalSpy showAll(&card, &DialogCard::showAllAttachmentsRequested);
    // The reveal tile only asks for all attachments, with the dialog id.
    QTest::mouseClick(strip.revealTile(), Qt::LeftButton);
    ASSERT_EQ(showAll.size(), 1);
    EXPECT_EQ(showAll.at(0).at(0).toString(), u"d1"_s);

    // The pane answers by marking the prompt; the timeline measures the card anew.
    card.setInputs(inputsWith(5, true));
    place(card, 420);
    EXPECT_EQ(strip.thumbnails().size(), 5u);
    EXPECT_EQ(strip.revealTile(), nullptr);
    EXPECT_EQ(card.height(), card.heightForWidth(420));
    expectTilesInsideTheRoom(card);

    // Narrow, all five wrap into more runs, still inside the room.
    place(card, 180);
    expectTilesInsideTheRoom(card);
}

TEST_F(DialogCardAttachmentTest, AFileNameThatLooksLikeMarkupIsReadAsWritten)
{
    DialogCard card(clock);
    DialogCardInputs inputs = inputsWith(1);
    // The name mixes tags, an ampersand and an image element. Each tooltip must show it as
    // written.
    const QString name = u"<b>Bold</b> & <img src=\"x.png\">.txt"_s;
    inputs.attachments.front().originalFilename = name;
    card.setInputs(inputs);
    place(card, 420);
    AttachmentPreviewThumbnail* tile = card.attachmentStrip()->thumbnails().at(0);
    EXPECT_EQ(test::shownToolTip(tile->toolTip()), u"Open "_s + name);
    EXPECT_EQ(test::shownToolTip(tile->removeButton()->toolTip()), u"Remove "_s + name);
    EXPECT_EQ(test::shownToolTip(tile->downloadButton()->toolTip()), u"Download "_s + name);
}

TEST_F(DialogCardAttachmentTest, TilesOpenRemoveAndDownloadTheirAttachment)
{
    DialogCard card(clock);
    card.setInputs(inputsWith(2));
    place(card, 420);
    AttachmentPreviewThumbnail* second = card.attachmentStrip()->thumbnails().at(1);
    EXPECT_EQ(test::shownToolTip(second->toolTip()), u"Open file1.txt"_s);
    EXPECT_EQ(test::shownToolTip(second->removeButton()->toolTip()), u"Remove file1.txt"_s);
    EXPECT_EQ(test::shownToolTip(second->downloadButton()->toolTip()), u"Download file1.txt"_s);
    // Centred under the tile, its bottom edge 11 px below the tile's.
    const QRect tile = second->tileRect();
    const QRect download = second->downloadButton()->geometry();
    EXPECT_EQ(download.center().x(), tile.center().x());
    EXPECT_EQ(download.bottom(), tile.bottom() + 11);

    QSignalSpy open(&card, &DialogCard::openAttachmentRequested);
    // A click at the tile's centre opens that tile's own attachment, here the second, a1.
    QTest::mouseClick(second, Qt::LeftButton, {}, second->tileRect().center());
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.at(0).at(0).value<Attachment>().id, u"a1"_s);

    QSignalSpy remove(&card, &DialogCard::removeAttachmentRequested);
    QTest::mouseClick(second->removeButton(), Qt::LeftButton);
    ASSERT_EQ(remove.size(), 1);
    EXPECT_EQ(remove.at(0).at(0).value<Attachment>().id, u"a1"_s);

    QSignalSpy saveCopy(&card, &DialogCard::downloadAttachmentRequested);
    QTest::mouseClick(second->downloadButton(), Qt::LeftButton);
    ASSERT_EQ(saveCopy.size(), 1);
    EXPECT_EQ(saveCopy.at(0).at(0).value<Attachment>().id, u"a1"_s);
    // Clicks on the remove and download buttons fire only their own signals, never the tile's
    // open.
    EXPECT_EQ(open.size(), 1) << "the action buttons are not the tile";
    EXPECT_EQ(remove.size(), 1);
}

TEST_F(DialogCardAttachmentTest, TheFooterCountsTheWatchedListOnceItIsRead)
{
    struct Case
    {
        int storedCount;
        bool watched;
        int listed;
        QString badge; // empty: no attachment badge
    };
    // While unwatched, the stored count is used. Once watched, the listed attachments win even
    // when there are none, and then no badge is shown.
    const Case cases[] = {
        {2, false, 0, u"2 attachments"_s},
        {2, true, 3, u"3 attachments"_s},
        {2, true, 1, u"1 attachment"_s},
        {1, true, 0, QString()},
    };
    for (const Case& c : cases) {
        DialogCardInputs inputs = inputsWith(c.storedCount);
        inputs.attachments.clear();
        for (int i = 0; i < c.listed; ++i)
            inputs.attachments.push_back(attachmentNamed(u"w"_s + QString::number(i), u"w.txt"_s));
        inputs.attachmentsWatched = c.watched;
        DialogCard card(clock);
        card.setInputs(inputs);
        place(card, 420);
        QString shown;
        for (const MetaBadge* badge : card.findChildren<MetaBadge*>(Qt::FindDirectChildrenOnly))
            if (badge->isVisibleTo(&card) && badge->label().contains(u"attachment"_s))
                shown = badge->label();
        EXPECT_EQ(shown, c.badge) << c.storedCount << " " << c.listed;
        // The height must still match heightForWidth whichever count is used.
        EXPECT_EQ(card.height(), card.heightForWidth(420));
    }
}

TEST_F(DialogCardAttachmentTest, ActionButtonsGrowEasedAndFadeInLinearlyAndTurnBackMidway)
{
    // At rest the button is 18 px across with opacity 0. Fully shown it is 26 px, that is 18 + 8,
    // with opacity 1, and each takes 140 ms.
    AttachmentPreviewActionButton button(clock, u"close"_s, true);
    EXPECT_EQ(button.diameter(), 18);
    EXPECT_EQ(button.opacity(), 0);

    button.setShown(true);
    EXPECT_EQ(button.diameter(), 18) << "nothing moves before time passes";
    clock.advance(80); // a frame falls due every 16 ms
    // Opacity rises linearly, to 80 / 140 ≈ 0.571, while the diameter follows easeOutCubic of the
    // same fraction, so it has grown further than the opacity has.
    EXPECT_DOUBLE_EQ(button.opacity(), 80.0 / 140);
    EXPECT_DOUBLE_EQ(button.diameter(), 18 + 8 * easeOutCubic(80.0 / 140));
    EXPECT_GT(button.diameter() - 18, 8 * button.opacity()) << "the size is eased out";

    // Hidden again midway: it shrinks from where it was, not from full size.
    const qreal opacityAtTurn = button.opacity();
    button.setShown(false);
    clock.advance(32);
    // On reversal, opacity falls from its value at the turn towards 0 in proportion to the time
    // over 140 ms, not from full.
    EXPECT_DOUBLE_EQ(button.opacity(), opacityAtTurn * (1 - 32.0 / 140));
    clock.advance(140);
    EXPECT_EQ(button.diameter(), 18);
    EXPECT_EQ(button.opacity(), 0);

    button.setShown(true);
    clock.advance(140);
    EXPECT_EQ(button.diameter(), 26);
    EXPECT_EQ(button.opacity(), 1);
    // When every transition has ended, the button leaves no timer running on the clock.
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

// 80 × 40 and solid red, wider than tall, so a square tile that covers it must crop the sides.
QImage tilePicture()
{
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

TEST_F(DialogCardAttachmentTest, ImageTilesShowTheirPictureAndBrokenOnesTheirExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(tilePicture().save(dir.filePath(u"photo.png"_s)));
    QFile broken(dir.filePath(u"broken.png"_s));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();

    // The loader resolves a stored path by its last segment inside the temporary directory, and
    // returns nullopt when no such file exists.
    AttachmentThumbnailLoader loader(
        [&dir](const QString& storedPath) -> std::optional<QString> {
            const QString name = storedPath.section(u'/', -1);
            return QFile::exists(dir.filePath(name)) ? std::optional(dir.filePath(name))
                                                     : std::nullopt;
        },
        QSize(54, 54));
    DialogCardInputs inputs = inputsWith(3);
    inputs.attachments = {attachmentNamed(u"a0"_s, u"photo.png"_s, u"image/png"_s),
                          attachmentNamed(u"a1"_s, u"broken.png"_s, u"image/png"_s),
                          attachmentNamed(u"a2"_s, u"notes.txt"_s)};
    inputs.thumbnails = &loader;
    DialogCard card(clock);
    card.setInputs(inputs);
    place(card, 420);
    const auto tiles = card.attachmentStrip()->thumbnails();
    ASSERT_EQ(tiles.size(), 3u);

    // The valid PNG loads asynchronously, so the test waits until its tile shows the picture.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tiles[0]->showsImage(); }));
    // Waits until the loader holds a result for the broken file, so the checks after it run once
    // that decode has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return loader.thumbnail(attachmentDescriptorOf(inputs.attachments[1])).has_value();
    }));
    // The broken PNG and the text file both fall back to their extension label.
    EXPECT_FALSE(tiles[1]->showsImage());
    EXPECT_FALSE(tiles[2]->showsImage());
    EXPECT_EQ(loader.thumbnail(attachmentDescriptorOf(inputs.attachments[0]))->size(),
              QSize(54, 54));
}

TEST(AttachmentThumbnailDecodeTest, CoversTheTileAndRefusesWhatItCannotRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"wide.png"_s);
    ASSERT_TRUE(tilePicture().save(path));
    // The decoded picture covers the 54 × 54 tile exactly, with red at its centre. A missing file
    // gives a null image.
    const QImage tile = decodeAttachmentThumbnail(path, QSize(54, 54));
    EXPECT_EQ(tile.size(), QSize(54, 54));
    EXPECT_EQ(tile.pixelColor(27, 27), QColor(Qt::red));
    EXPECT_TRUE(decodeAttachmentThumbnail(dir.filePath(u"missing.png"_s), QSize(54, 54)).isNull());
}

} // namespace
} // namespace vellora
