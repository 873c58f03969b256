/*
 * Tests the tag search sheet, a dialog over a window that shows tag chips narrowed by typed filter
 * text, searches for prompts carrying every chosen tag, and reports a chosen result or nothing
 * through a callback. The fixture seeds one project with an open task and a DONE task holding
 * tagged prompts, plus a second project with none. It opens the sheet with a tag-list factory that
 * can be made to throw and a manual runner, so each test decides when searches finish and in what
 * order. Helpers toggle chips and read chip labels and result ids back from the sheet.
 */
#include "presentation/screens/workspace_search/tag_search_sheet.h"

#include "application/services/manual_search_runner.h"
#include "core/utils/id_generator.h"
#include "infrastructure/repositories/search_library_test_support.h"
#include "infrastructure/repositories/tag_repository.h"
#include "presentation/screens/workspace_search/search_toolbar_button.h"
#include "presentation/screens/workspace_search/tag_chip_button.h"
#include "presentation/screens/workspace_search/tag_dialog_search.h"
#include "presentation/theme/app_theme_catalog.h"

#include "support/future_wait.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// A library with tagged prompts in two tasks of one project, and the sheet over a window; tag
// searches run when the test says so.
class TagSearchSheetTest : public test::SearchLibraryTest
{
protected:
    void SetUp() override
    {
        addProject(u"p1"_s, u"Work"_s);
        addProject(u"p2"_s, u"Empty"_s);
        addTask(u"open"_s, u"p1"_s, u"Open task"_s);
        addTask(u"done"_s, u"p1"_s, u"Done task"_s);
        // Marking this task DONE lets a DONE-only status filter exclude the open task's prompts,
        // so beta, whose only prompt is "both", then matches nothing.
        db().execute(u"UPDATE conversations SET status = 'DONE' WHERE id = 'done'"_s, {});
        // The preview assertion later expects this text collapsed to "tagged twice here", so the
        // odd spacing and newline are deliberate.
        addDialog(u"both"_s, u"open"_s, u"  tagged   twice\n here  "_s, 3);
        addDialog(u"onlyA"_s, u"open"_s, u"tagged once"_s, 2);
        addDialog(u"doneA"_s, u"done"_s, u"finished"_s, 1);
        addTag(u"a"_s, u"alpha"_s);
        addTag(u"b"_s, u"beta"_s);
        addTag(u"c"_s, u"gamma"_s);
        // Alpha is on all three prompts, beta only on "both" and gamma only on "onlyA", so alpha
        // alone gives three results, alpha with beta gives "both" and beta with gamma gives none.
        linkTag(u"both"_s, u"a"_s);
        linkTag(u"both"_s, u"b"_s);
        linkTag(u"onlyA"_s, u"a"_s);
        linkTag(u"doneA"_s, u"a"_s);
        linkTag(u"onlyA"_s, u"c"_s);
        window.resize(600, 800);
        window.show();
    }

    // Each call builds a new runner and sheet, and the sheet takes ownership of the runner through
    // the services, so tests may reopen the sheet mid-test.
    TagSearchSheet& open(std::optional<QString> projectId = u"p1"_s,
                         ConversationStatusFilter filter = ConversationStatusFilter::all())
    {
        auto owned = std::make_unique<test::ManualSearchRunner>(*database, db());
        // Only a raw pointer is kept, so the runner is reachable only while the sheet that owns it
        // is alive.
        runner = owned.get();
        TagSearchSheet::Services services{
            [this, projectId](const QString& text) -> std::unique_ptr<TagSearchSheet::TagWatch> {
                // The flag is read each time the factory runs, so flipping it affects the next
                // filter edit, not the watch already in use.
                if (tagListFails)
                    return std::make_unique<TagSearchSheet::TagWatch>(
                        *database, sql::TableSet{}, [](sql::Connection&) -> std::vector<Tag> {
                            throw std::runtime_error("no tags");
                        });
                return tags.watchActiveTags(projectId, text);
            },
            std::move(owned), clock};
        sheet = showTagSearchSheet(
            window, std::move(services), projectId, filter,
            AppThemeCatalog::of(AppThemeId::vibing).theme,
            [this](const std::optional<DialogSearchResult>& result) { outcomes.append(result); });
        // Pending events are processed so the first tag list has loaded before callers inspect
        // chips or messages.
        test::drainEvents();
        return *sheet;
    }

    // Only chips currently shown are reached, so a tag hidden by the filter cannot be toggled
    // through this helper and is silently skipped.
    void choose(const QString& tagId, bool selected = true)
    {
        for (TagChipButton* chip : sheet->chips())
            if (chip->tagId() == tagId)
                chip->setChecked(selected);
    }

    QStringList chipLabels() const
    {
        QStringList labels;
        for (TagChipButton* chip : sheet->chips())
            labels.append(chip->text());
        return labels;
    }

    QStringList resultIds() const
    {
        QStringList ids;
        for (const DialogSearchResult& result : sheet->search().results())
            ids.append(result.dialogId.value_or(u"-"_s));
        return ids;
    }

    IdGenerator idGenerator;
    TagRepository tags{*database, idGenerator, clock};
    QWidget window;
    // A guarded pointer, so it reads null once the sheet deletes itself after a choice or
    // dismissal.
    QPointer<TagSearchSheet> sheet;
    test::ManualSearchRunner* runner = nullptr;
    QList<std::optional<DialogSearchResult>> outcomes;
    bool tagListFails = false;
};

TEST_F(TagSearchSheetTest, OpensWithTheFilterFocusedAndSaysWhatIsMissing)
{
    TagSearchSheet& shown = open();
    EXPECT_TRUE(shown.filterField()->hasFocus());
    EXPECT_EQ(shown.filterField()->placeholderText(), u"Filter tags"_s);
    EXPECT_EQ(chipLabels(), (QStringList{u"#alpha"_s, u"#beta"_s, u"#gamma"_s}));
    EXPECT_EQ(shown.resultMessage(), u"Select tags to start searching."_s);
    // The panel takes 78% of the window height: 0.78 × 800 gives 624 pixels.
    EXPECT_EQ(shown.panel()->height(), qRound(0.78 * window.height()));

    QTest::keyClicks(shown.filterField(), u"zzz"_s);
    EXPECT_TRUE(chipLabels().isEmpty());
    EXPECT_EQ(shown.tagMessage(), u"No tags match the current filter."_s);
    shown.close();

    // Project p2 has no tags linked to any prompt, so even an empty filter yields no chips.
    TagSearchSheet& empty = open(u"p2"_s);
    EXPECT_EQ(empty.tagMessage(), u"No tags with prompts in this scope."_s);
}

TEST_F(TagSearchSheetTest, TwoTagsFindOnlyPromptsWithBothAndAHiddenChipStillRestricts)
{
    TagSearchSheet& shown = open();
    choose(u"a"_s);
    EXPECT_TRUE(shown.isResultSpinnerShown()) << "the first search shows as loading";
    // Searches complete only when the runner is told to; without this the results would still be
    // empty.
    runner->runAll();
    EXPECT_EQ(resultIds(), (QStringList{u"both"_s, u"onlyA"_s, u"doneA"_s}));

    choose(u"b"_s);
    EXPECT_FALSE(shown.isResultSpinnerShown()) << "a later search keeps the outcome on screen";
    runner->runAll();
    EXPECT_EQ(resultIds(), QStringList{u"both"_s});
    SearchTile* tile = shown.resultTile(0);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->inputs().title, u"Open task"_s);
    EXPECT_EQ(tile->inputs().preview, u"tagged twice here"_s);
    EXPECT_EQ(tile->inputs().trailingLabel, u"Work"_s);

    QTest::keyClicks(shown.filterField(), u"alp"_s);
    EXPECT_EQ(chipLabels(), QStringList{u"#alpha"_s});
    EXPECT_EQ(resultIds(), QStringList{u"both"_s}) << "beta is hidden but still chosen";
    // Unchecking alpha while beta stays chosen leaves beta alone, whose only prompt is "both".
    choose(u"a"_s, false);
    runner->runAll();
    EXPECT_EQ(resultIds(), (QStringList{u"both"_s})) << "only beta is left";

    shown.filterField()->clear();
    choose(u"b"_s, false);
    // No runner step is needed: with no tag chosen the prompt message appears at once.
    EXPECT_EQ(shown.resultMessage(), u"Select tags to start searching."_s);
}

TEST_F(TagSearchSheetTest, TheStatusFilterExplainsAnEmptyResult)
{
    TagSearchSheet& doneOnly =
        open(u"p1"_s, ConversationStatusFilter::selected(QStringList{u"DONE"_s}));
    choose(u"b"_s);
    runner->runAll();
    EXPECT_EQ(doneOnly.resultMessage(), u"No prompts match the selected tags and status filter."_s);
    doneOnly.close();

    TagSearchSheet& all = open();
    choose(u"b"_s);
    runner->runAll();
    EXPECT_EQ(resultIds(), QStringList{u"both"_s});
    // Adding gamma to beta leaves no prompt with both, so the message names all selected tags
    // rather than the status filter.
    choose(u"c"_s);
    runner->runAll();
    EXPECT_EQ(all.resultMessage(), u"No prompts match all selected tags."_s);
}

TEST_F(TagSearchSheetTest, OnlyTheLaterOfTwoQuickSelectionsShows)
{
    open();
    choose(u"a"_s);
    choose(u"b"_s);
    // Two quick choices queue two separate searches; running index 1 first completes the later one
    // before the earlier one.
    ASSERT_EQ(runner->pendingCount(), 2);
    runner->run(1);
    EXPECT_EQ(resultIds(), QStringList{u"both"_s});
    runner->run(0);
    EXPECT_EQ(resultIds(), QStringList{u"both"_s}) << "the overtaken answer is dropped";
}

TEST_F(TagSearchSheetTest, AFailedSearchOrTagListSaysSoAndTheNextChangeRetries)
{
    TagSearchSheet& shown = open();
    runner->setConnectionFails(true);
    choose(u"a"_s);
    runner->runAll();
    EXPECT_FALSE(shown.isResultSpinnerShown());
    EXPECT_EQ(shown.resultMessage(), u"Search failed"_s);

    runner->setConnectionFails(false);
    choose(u"b"_s);
    runner->runAll();
    EXPECT_EQ(resultIds(), QStringList{u"both"_s});

    tagListFails = true;
    // The failed tag list is reported in the tag area, and clearing the filter builds a fresh
    // watch from the restored factory, bringing all three chips back.
    QTest::keyClicks(shown.filterField(), u"x"_s);
    EXPECT_EQ(shown.tagMessage(), u"Search failed"_s);
    tagListFails = false;
    shown.filterField()->clear();
    EXPECT_EQ(shown.tagMessage(), QString());
    EXPECT_EQ(chipLabels().size(), 3);
}

TEST_F(TagSearchSheetTest, ChoosingAResultHandsItBackAndDismissingChoosesNothing)
{
    TagSearchSheet& shown = open();
    choose(u"b"_s);
    runner->runAll();
    // The click lands inside the first result tile, which picks that result and closes the sheet.
    QTest::mouseClick(shown.resultTile(0), Qt::LeftButton, {}, QPoint(20, 20));
    test::drainEvents();
    ASSERT_EQ(outcomes.size(), 1);
    ASSERT_TRUE(outcomes.front().has_value());
    EXPECT_EQ(outcomes.front()->dialogId, u"both"_s);
    EXPECT_TRUE(sheet.isNull());

    TagSearchSheet& again = open();
    // Escape dismisses the sheet, and the callback receives an empty optional instead of a result.
    QTest::keyClick(again.filterField(), Qt::Key_Escape);
    test::drainEvents();
    ASSERT_EQ(outcomes.size(), 2);
    EXPECT_FALSE(outcomes.back().has_value());
    EXPECT_TRUE(sheet.isNull());
}

TEST(TagDialogSearchButtonTest, NamesItselfAndSizesItsIconByDensity)
{
    // The argument selects the dense variant, whose size hint must be shorter than the regular
    // one.
    const std::unique_ptr<SearchToolbarButton> regular = makeTagDialogSearchButton(false);
    const std::unique_ptr<SearchToolbarButton> dense = makeTagDialogSearchButton(true);
    EXPECT_EQ(regular->toolTip(), u"Search by tags"_s);
    EXPECT_EQ(regular->accessibleName(), u"Search by tags"_s);
    EXPECT_GT(regular->sizeHint().height(), dense->sizeHint().height());
}

} // namespace
} // namespace vellora
