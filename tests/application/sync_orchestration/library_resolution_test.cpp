/*
 * Tests the texts and context of the library resolution dialog: the lines describing the account,
 * the local library and the cloud library, the title and introduction for each reason, the four
 * repair choices, and the context built from the shared resolution state. The context lines run as
 * a parameterised suite with one named case per context.
 */
#include "application/sync_orchestration/library_resolution.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora::library_resolution_test {

using Reason = LibraryResolutionReason;
using Action = SyncRepairDialogAction;

// A cloud state with fixed visible counts 2, 1, 1 and 0, matching cloudCounts, so cases differ
// only in latest commit, pristine and history.
SyncStateBootstrapResponse cloud(std::optional<qint64> latestCommit, bool pristine, bool history)
{
    SyncStateBootstrapResponse state;
    state.activeGenerationId = u"gen-1"_s;
    state.latestCommitId = latestCommit;
    state.isPristine = pristine;
    state.hasCloudHistory = history;
    state.visibleCounts = {.projects = 2, .conversations = 1, .dialogs = 1, .snippets = 0};
    return state;
}

struct ContextCase
{
    const char* name;
    LibraryResolutionContext context;
    QStringList lines;
};

// Lets gtest print a failing parameter by its name instead of its raw bytes.
void PrintTo(const ContextCase& c, std::ostream* os)
{
    *os << c.name;
}

class LibraryResolutionContextLinesTest : public ::testing::TestWithParam<ContextCase>
{};

// The cases fix these rules: a blank address gives no line and an address is trimmed; a count
// reads singular only for one; a latest commit makes the history established and names it; only
// pristine without history reads pristine; lines come as account, local, cloud counts, cloud
// history.
TEST_P(LibraryResolutionContextLinesTest, ListsWhatIsKnownInOrder)
{
    const ContextCase& c = GetParam();
    EXPECT_EQ(libraryResolutionContextLines(c.context), c.lines);
    // The block shows exactly when it has a line.
    EXPECT_EQ(c.context.hasAnyContext(), !c.lines.isEmpty());
}

// The counts line every cloud(...) state gives; it always precedes the history line.
const QString cloudCounts = u"Cloud library: 2 projects, 1 conversation, 1 dialog, 0 snippets."_s;

// The name generator uses each case's name, so names must stay unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Lines, LibraryResolutionContextLinesTest,
    ::testing::Values(
        ContextCase{"nothingKnown", {}, {}},
        ContextCase{"blankAddressIsNoContext", {.userEmail = u"   "_s}, {}},
        ContextCase{"addressIsTrimmed",
                    {.userEmail = u"  ada@example.com "_s},
                    {u"Account: ada@example.com"_s}},
        ContextCase{"localCountsSingularOnlyForOne",
                    {.localContent = LocalLibrarySyncContentSummary{.projects = 1,
                                                                    .conversations = 2,
                                                                    .dialogs = 0,
                                                                    .snippets = 1}},
                    {u"Local library: 1 project, 2 conversations, 0 dialogs, 1 snippet."_s}},
        ContextCase{"latestCommitNamesTheCommit",
                    {.serverState = cloud(42, true, false)},
                    {cloudCounts, u"Cloud history: established, latest commit 42."_s}},
        ContextCase{"pristineWithoutHistory",
                    {.serverState = cloud(std::nullopt, true, false)},
                    {cloudCounts, u"Cloud history: pristine."_s}},
        ContextCase{"pristineWithHistoryIsEstablished",
                    {.serverState = cloud(std::nullopt, true, true)},
                    {cloudCounts, u"Cloud history: established."_s}},
        ContextCase{"notPristineIsEstablished",
                    {.serverState = cloud(std::nullopt, false, false)},
                    {cloudCounts, u"Cloud history: established."_s}},
        ContextCase{"accountThenLocalThenCloud",
                    {.userEmail = u"ada@example.com"_s,
                     .localContent = LocalLibrarySyncContentSummary{.projects = 3},
                     .serverState = cloud(7, false, true)},
                    {u"Account: ada@example.com"_s,
                     u"Local library: 3 projects, 0 conversations, 0 dialogs, 0 snippets."_s,
                     cloudCounts, u"Cloud history: established, latest commit 7."_s}}),
    [](const ::testing::TestParamInfo<ContextCase>& param) { return param.param.name; });

// One reason's expected title, introduction and first choice description.
struct ReasonCase
{
    Reason reason;
    QString title;
    QString introduction;
    QString useLocalDescription;
};

TEST(LibraryResolutionTextsTest, TitleIntroductionAndFirstDescriptionFollowTheReason)
{
    const std::vector<ReasonCase> cases{
        {Reason::sourceChoice, u"Sync needs your choice"_s,
         u"This device has a local library, and your account already has a cloud library. "
         "Choose which one should become the source of truth for sync."_s,
         u"Makes this device the source of truth for sync."_s},
        {Reason::syncRecovery, u"Sync needs recovery"_s,
         u"This device belongs to your account, but sync cannot safely continue "
         "automatically."_s,
         u"Replaces cloud data with this device's library."_s},
    };
    for (const ReasonCase& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(libraryResolutionTitle(c.reason), c.title);
        EXPECT_EQ(libraryResolutionIntroduction(c.reason), c.introduction);
        // Choice 0 uses the local library, and only its description depends on the reason.
        const auto choices = syncRepairChoices(c.reason);
        EXPECT_EQ(choices[0].description, c.useLocalDescription);
        // The other three say the same whatever the reason.
        EXPECT_EQ(choices[1].description,
                  u"Creates a local safety backup, then downloads the cloud library."_s);
        EXPECT_EQ(choices[2].description, u"Exports this local library before repairing."_s);
        EXPECT_EQ(choices[3].description,
                  u"Keeps the workspace usable and leaves cloud sync paused."_s);
    }
}

TEST(LibraryResolutionTextsTest, TheFourChoicesKeepTheirOrderKeysAndOneEmphasis)
{
    // Checked for sourceChoice only.
    const auto choices = syncRepairChoices(Reason::sourceChoice);
    const std::vector<std::tuple<Action, QString, QString, bool>> expected{
        {Action::useLocalLibraryAsCloud, u"syncRepairUseLocalAsCloudButton"_s,
         u"Use this device as cloud"_s, true},
        {Action::replaceLibraryFromCloud, u"syncRepairReplaceFromCloudButton"_s,
         u"Replace this device from cloud"_s, false},
        {Action::createBackup, u"syncRepairCreateBackupButton"_s, u"Export backup"_s, false},
        {Action::keepWorkingOffline, u"syncRepairKeepWorkingOfflineButton"_s,
         u"Keep working offline"_s, false},
    };
    // Only the first choice, using the local library, is emphasised.
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& [action, key, title, emphasised] = expected[i];
        EXPECT_EQ(choices[i].action, action) << i;
        EXPECT_EQ(choices[i].key, key) << i;
        EXPECT_EQ(choices[i].title, title) << i;
        EXPECT_EQ(choices[i].emphasised, emphasised) << i;
    }
}

TEST(LibraryResolutionContextTest, TheSharedStateGivesItsContextWithATrimmedAddress)
{
    // No shared state gives no context.
    EXPECT_EQ(resolutionContextFromSharedState(std::nullopt), std::nullopt);

    const SyncResolutionState blank{.reason = SyncResolutionStateReason::syncRecovery,
                                    .accountId = u"acct"_s,
                                    .userEmail = u"  "_s,
                                    .serverState = cloud(42, false, true)};
    const std::optional<LibraryResolutionContext> fromBlank =
        resolutionContextFromSharedState(blank);
    ASSERT_TRUE(fromBlank);
    // An address of only spaces becomes no address, and the server state is carried over as it is.
    EXPECT_EQ(fromBlank->userEmail, std::nullopt);
    EXPECT_EQ(fromBlank->serverState, blank.serverState);

    SyncResolutionState padded = blank;
    padded.userEmail = u" ada@example.com "_s;
    padded.localContent = LocalLibrarySyncContentSummary{.snippets = 1};
    // A padded address is trimmed, and local content and server state are taken as given.
    EXPECT_EQ(resolutionContextFromSharedState(padded),
              (LibraryResolutionContext{.userEmail = u"ada@example.com"_s,
                                        .localContent = padded.localContent,
                                        .serverState = padded.serverState}));
}

} // namespace vellora::library_resolution_test
