/*
 * Tests how sync alert rows and failed sync changes become card models, and how
 * SyncConflictsScreen builds, updates and closes its cards. The entry and failedChange helpers
 * build rows whose entity ids are the row id prefixed with "e-", with a zero timestamp.
 * ScreenFixture hands the screen callbacks over vectors the test owns, so acknowledge, retry and
 * drop remove rows that the next list call then leaves out, and it also serves as the toast sink
 * by recording each message. Widgets are found by object names that embed the row id, and removed
 * cards are only gone once deferred deletes are flushed.
 */
#include "presentation/screens/sync_alerts/sync_alert_card_model.h"
#include "presentation/screens/sync_alerts/sync_conflicts_screen.h"

#include "presentation/screens/workspace_drawer/command_toasts.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/painted_text.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora::sync_alerts_test {

// The remote snapshot defaults to an empty JSON object, which still yields a "Remote snapshot"
// section; the local snapshot is absent unless given.
ConflictStagingEntry entry(const QString& id, SyncEntityType type, ConflictKind kind,
                           const QString& remote = u"{}"_s,
                           std::optional<QString> local = std::nullopt)
{
    ConflictStagingEntry row;
    row.id = id;
    row.entityType = type;
    row.entityId = u"e-"_s + id;
    row.conflictKind = kind;
    row.remoteSnapshotJson = remote;
    row.localSnapshotJson = std::move(local);
    row.detectedAt = 0;
    return row;
}

// Collects section titles in order so a test can compare the whole list at once.
QStringList sectionTitles(const SyncAlertCardModel& model)
{
    QStringList titles;
    for (const SyncAlertSnapshotSection& section : model.sections)
        titles << section.title;
    return titles;
}

// A uniqueness conflict on a snippet gives the type-based title and the duplicate kind line;
// setting the account and row version adds the meta lines checked below.
TEST(SyncAlertCardModelTest, ASnippetDuplicateIsTitledByItsTypeAndKind)
{
    ConflictStagingEntry snippet =
        entry(u"1"_s, SyncEntityType::snippet, ConflictKind::uniquenessConflict,
              uR"({"title":"Greeting","b":1})"_s);
    snippet.accountId = u"acct-9"_s;
    snippet.remoteRowVersion = 7;
    const SyncAlertCardModel model = SyncAlertCardModel::of(snippet);
    EXPECT_EQ(model.title, u"Snippet sync alert"_s);
    EXPECT_EQ(model.kindLine, u"Duplicate data alert"_s);
    // Four lines appear because both the account and the row version are set; the line at index 1
    // is not checked here.
    ASSERT_EQ(model.metaLines.size(), 4u);
    EXPECT_EQ(model.metaLines[0], std::pair(u"Entity"_s, u"snippet:e-1"_s));
    EXPECT_EQ(model.metaLines[2], std::pair(u"Account"_s, u"acct-9"_s));
    EXPECT_EQ(model.metaLines[3], std::pair(u"Remote row version"_s, u"7"_s));
    ASSERT_EQ(sectionTitles(model), QStringList{u"Remote snapshot"_s});
    // Keys in their stored order, two spaces per level.
    EXPECT_EQ(model.sections[0].json, u"{\n  \"title\": \"Greeting\",\n  \"b\": 1\n}"_s);
    // Ordinary alerts offer acknowledgement; a repair alert does not, as the next test shows.
    EXPECT_TRUE(model.offersAcknowledge);
}

TEST(SyncAlertCardModelTest, ARepairOffersOnlyTheOpenAction)
{
    // The autoForkFallbackRepair flag in the local snapshot turns a stale write into a repair
    // alert, whatever the remote holds.
    const SyncAlertCardModel model =
        SyncAlertCardModel::of(entry(u"2"_s, SyncEntityType::dialog, ConflictKind::staleWrite,
                                     u"{}"_s, uR"({"autoForkFallbackRepair":true})"_s));
    EXPECT_EQ(model.title, u"Sync repair alert"_s);
    EXPECT_EQ(model.kindLine, u"Automatic copy needs attention"_s);
    EXPECT_TRUE(model.explanation.startsWith(u"The app could not finish preserving"_s));
    EXPECT_FALSE(model.offersAcknowledge);
    // Without account or row version, no such lines.
    EXPECT_EQ(model.metaLines.size(), 2u);
}

TEST(SyncAlertCardModelTest, SnapshotsShowOnlyAsObjectsAndAMissingRemoteSaysSo)
{
    struct Case
    {
        QString remote;
        std::optional<QString> local;
        bool notIncludedLine;
        QStringList sections;
    };
    // Only an unavailable remote whose reason is stale_row_version_from_push_result gives the
    // not-included line and drops the remote section; another reason, or unavailable false, still
    // shows the remote. Arrays, blank or empty strings give no section, and two empty objects give
    // both sections, remote first.
    const std::vector<Case> cases{
        {uR"({"unavailable":true,"reason":"stale_row_version_from_push_result"})"_s,
         uR"({"x":1})"_s,
         true,
         {u"Local mutation"_s}},
        {uR"({"unavailable":true,"reason":"other"})"_s,
         std::nullopt,
         false,
         {u"Remote snapshot"_s}},
        {uR"({"unavailable":false,"reason":"stale_row_version_from_push_result"})"_s,
         std::nullopt,
         false,
         {u"Remote snapshot"_s}},
        {u"[1,2]"_s, u"  "_s, false, {}},
        {u""_s, u"[]"_s, false, {}},
        {u"{}"_s, u"{}"_s, false, {u"Remote snapshot"_s, u"Local mutation"_s}},
    };
    for (const Case& c : cases) {
        const SyncAlertCardModel model = SyncAlertCardModel::of(
            entry(u"3"_s, SyncEntityType::tag, ConflictKind::unknown, c.remote, c.local));
        EXPECT_EQ(model.remoteNotIncludedLine.has_value(), c.notIncludedLine)
            << c.remote.toStdString();
        EXPECT_EQ(sectionTitles(model), c.sections) << c.remote.toStdString();
    }
    // With the default remote the title follows the entity type, here tag.
    EXPECT_EQ(
        SyncAlertCardModel::of(entry(u"4"_s, SyncEntityType::tag, ConflictKind::unknown)).title,
        u"Tag sync alert"_s);
}

// Without a type the stored entityType is the string "widget", which the card shows as is in its
// Entity line.
FailedSyncChange failedChange(const QString& id, std::optional<SyncEntityType> type,
                              std::optional<QString> itemName = std::nullopt)
{
    return {.entry = {.clientMutationId = id,
                      .entityType = type ? toStorageName(*type) : u"widget"_s,
                      .entityId = u"e-"_s + id,
                      .operation = u"update"_s,
                      .errorCode = u"invalid_status"_s,
                      .errorMessage = u"Status BLOCKED_ON_REVIEW is not allowed."_s,
                      .failedAt = 0},
            .entityType = type,
            .itemName = std::move(itemName)};
}

TEST(FailedSyncChangeCardModelTest, NamesTheItemTheChangeAndWhyItFailed)
{
    // A conversation is labelled "Task" and its name comes first; the reason joins the message and
    // the error code in parentheses. metaLines[3] is not checked.
    const FailedSyncChangeCardModel task = FailedSyncChangeCardModel::of(
        failedChange(u"m1"_s, SyncEntityType::conversation, u"Release notes"_s));
    EXPECT_EQ(task.title, u"Task change not synced"_s);
    EXPECT_EQ(task.kindLine, u"Could not sync"_s);
    ASSERT_EQ(task.metaLines.size(), 5u);
    EXPECT_EQ(task.metaLines[0], std::pair(u"Task"_s, u"Release notes"_s));
    EXPECT_EQ(task.metaLines[1], std::pair(u"Entity"_s, u"conversation:e-m1"_s));
    EXPECT_EQ(task.metaLines[2], std::pair(u"Change"_s, u"update"_s));
    EXPECT_EQ(
        task.metaLines[4],
        std::pair(u"Reason"_s, u"Status BLOCKED_ON_REVIEW is not allowed. (invalid_status)"_s));

    // A prompt is known by its task; an item gone from here, or a type this build cannot read,
    // by its entity alone.
    EXPECT_EQ(FailedSyncChangeCardModel::of(
                  failedChange(u"m2"_s, SyncEntityType::dialog, u"Release notes"_s))
                  .metaLines[0],
              std::pair(u"Prompt in task"_s, u"Release notes"_s));
    // With no known type and no message, the title is generic, the Entity line leads because there
    // is no name line, and the reason falls back to the error code alone.
    FailedSyncChange unknown = failedChange(u"m3"_s, std::nullopt);
    unknown.entry.errorMessage.reset();
    const FailedSyncChangeCardModel unreadable = FailedSyncChangeCardModel::of(unknown);
    EXPECT_EQ(unreadable.title, u"Change not synced"_s);
    EXPECT_EQ(unreadable.metaLines.front(), std::pair(u"Entity"_s, u"widget:e-m3"_s));
    EXPECT_EQ(unreadable.metaLines.back(), std::pair(u"Reason"_s, u"invalid_status"_s));
}

// The screen over a list the test keeps; records toasts and closes.
struct ScreenFixture final : CommandToasts
{
    // Alerts the list callback returns; acknowledge erases from this vector, so a reload omits
    // acknowledged rows.
    std::vector<ConflictStagingEntry> alerts;
    // Failed changes returned to the screen; retry and drop both erase the matching change through
    // settle.
    std::vector<FailedSyncChange> failedChanges;
    QStringList retried;
    QStringList dropped;
    // Makes the list callback throw so the screen's error state can be reached.
    bool listFails = false;
    int acknowledged = 0;
    int closes = 0;
    QStringList toasts;
    // Created by open; it is parented to host, which owns it and deletes it along with host.
    SyncConflictsScreen* screen = nullptr;
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();

    // Records only the message; tone and duration are ignored.
    void show(const QString& message, PromptCopyToastTone, qint64) override { toasts << message; }
    // Reports no current toast, so clearIfCurrent has nothing to act on.
    std::optional<int> currentId() const override { return std::nullopt; }
    void clearIfCurrent(int, bool) override {}

    void open()
    {
        // The lambdas capture this, so the fixture must outlive the screen, which it does because
        // host, a member, owns the screen.
        screen = new SyncConflictsScreen(
            {
                .list =
                    [this] {
                        // Thrown from inside the list call, so the screen must catch it to show
                        // its error card.
                        if (listFails)
                            throw std::runtime_error("database is locked");
                        return alerts;
                    },
                .acknowledge =
                    [this](const ConflictStagingEntry& row) {
                        ++acknowledged;
                        // Erases by id so the next list call no longer returns the acknowledged
                        // row.
                        std::erase_if(alerts, [&](const auto& a) { return a.id == row.id; });
                    },
                .open =
                    [](const ConflictStagingEntry& row) {
                        // Only conversations open; other types return false with a message, which
                        // the screen shows as a toast and then stays open.
                        if (row.entityType == SyncEntityType::conversation)
                            return SyncConflictOpenOutcome::openedItem();
                        return SyncConflictOpenOutcome{
                            false, u"Open unavailable for this item type yet."_s};
                    },
                .toasts = *this,
                .listFailedChanges = [this] { return failedChanges; },
                .retryFailedChange =
                    [this](const FailedSyncChange& change) { settle(change, retried); },
                .dropFailedChange =
                    [this](const FailedSyncChange& change) { settle(change, dropped); },
            },
            AppThemeCatalog::of(AppThemeId::neon).theme, host.get());
        // The screen itself is the context object, so the counter connection ends when the screen
        // is deleted.
        QObject::connect(screen, &SyncConflictsScreen::closeRequested, screen,
                         [this] { ++closes; });
        // The screen and host get the same fixed size and host is shown, so the layout is built at
        // a known size.
        screen->resize(720, 800);
        host->resize(720, 800);
        host->show();
    }

    // Records the mutation id and removes every change equal to the given one, so the screen's
    // next listFailedChanges omits it.
    void settle(const FailedSyncChange& change, QStringList& into)
    {
        into << change.entry.clientMutationId;
        std::erase_if(failedChanges, [&](const FailedSyncChange& c) { return c == change; });
    }

    template<typename T = QWidget>
    T* find(const QString& key) const
    {
        // Searches all descendants of the screen by object name and returns nullptr when none
        // matches, which the tests use as "not shown".
        return screen->findChild<T*>(key);
    }
};

TEST(SyncConflictsScreenTest, AnEmptyListShowsTheNoAlertsCard)
{
    ScreenFixture f;
    f.open();
    // With both lists empty, only the empty-state card is present and no error card.
    EXPECT_TRUE(f.find(u"syncConflictsEmptyState"_s));
    EXPECT_FALSE(f.find(u"syncConflictsErrorState"_s));
    EXPECT_EQ(f.screen->objectName(), u"sync-conflicts-screen"_s);
}

TEST(SyncConflictsScreenTest, AChangeThatFailedForGoodIsShownAndCanBeRetriedOrDropped)
{
    ScreenFixture f;
    f.failedChanges = {failedChange(u"m1"_s, SyncEntityType::conversation, u"Release notes"_s),
                       failedChange(u"m2"_s, SyncEntityType::snippet, u"Greeting"_s)};
    f.alerts = {entry(u"a"_s, SyncEntityType::snippet, ConflictKind::staleWrite)};
    f.open();
    EXPECT_FALSE(f.find(u"syncConflictsEmptyState"_s));
    // Card names embed the client mutation id, so each failed change can be found on its own.
    QWidget* card = f.find(u"failedSyncChangeCard-m1"_s);
    ASSERT_TRUE(card);
    QStringList texts;
    for (const QLabel* label : card->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(u"Task change not synced"_s));
    // Meta lines are shown as labels with the key in bold followed by the value.
    EXPECT_TRUE(texts.contains(u"<b>Task</b>: Release notes"_s)) << texts.join(u'|').toStdString();
    EXPECT_TRUE(f.find(u"syncConflictCard-a"_s));

    f.find<QPushButton>(u"retrySyncChange-m1"_s)->click();
    EXPECT_EQ(f.retried, QStringList{u"m1"_s});
    // Retry toasts that the change goes out with the next sync; the drop below does not check
    // toasts.
    EXPECT_EQ(f.toasts, QStringList{u"The change will be sent with the next sync."_s});
    // Flushes deferred deletes so a card scheduled with deleteLater is really gone before it is
    // looked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f.find(u"failedSyncChangeCard-m1"_s));

    f.find<QPushButton>(u"dropSyncChange-m2"_s)->click();
    EXPECT_EQ(f.dropped, QStringList{u"m2"_s});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f.find(u"failedSyncChangeCard-m2"_s));
    // Retrying and dropping failed changes leaves the conflict alert card in place.
    EXPECT_TRUE(f.find(u"syncConflictCard-a"_s));
}

TEST(SyncConflictsScreenTest, AFailedLoadOffersRetry)
{
    ScreenFixture f;
    f.listFails = true;
    f.open();
    ASSERT_TRUE(f.find(u"syncConflictsErrorState"_s));
    f.listFails = false;
    f.alerts = {entry(u"a"_s, SyncEntityType::snippet, ConflictKind::staleWrite)};
    // Retry calls list again; this time it succeeds, so the error card is replaced by the alert
    // card.
    f.find<QPushButton>(u"syncConflictsRetryButton"_s)->click();
    EXPECT_FALSE(f.find(u"syncConflictsErrorState"_s));
    EXPECT_TRUE(f.find(u"syncConflictCard-a"_s));
}

TEST(SyncConflictsScreenTest, AcknowledgingTwiceAcknowledgesOnce)
{
    ScreenFixture f;
    f.alerts = {entry(u"a"_s, SyncEntityType::snippet, ConflictKind::staleWrite),
                entry(u"b"_s, SyncEntityType::project, ConflictKind::deleteConflict)};
    f.open();
    QPushButton* acknowledge = f.find<QPushButton>(u"acknowledgeSyncConflict-a"_s);
    ASSERT_TRUE(acknowledge);
    acknowledge->click();
    // The second click must not reach the acknowledge callback again, so the count stays at one.
    acknowledge->click();
    EXPECT_EQ(f.acknowledged, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f.find(u"syncConflictCard-a"_s));
    EXPECT_TRUE(f.find(u"syncConflictCard-b"_s));
    // The acknowledge button goes with its card, while the other alert's card stays.
    EXPECT_FALSE(f.find(u"acknowledgeSyncConflict-a"_s));
}

TEST(SyncConflictsScreenTest, SnapshotsShowInAMonospacedFont)
{
    ScreenFixture f;
    f.alerts = {
        entry(u"a"_s, SyncEntityType::tag, ConflictKind::staleWrite, uR"({"name":"Greeting"})"_s)};
    f.open();
    const PaintedText* json = nullptr;
    // Scans every painted text and keeps the last one whose text contains the snapshot's key.
    for (const PaintedText* text : f.screen->findChildren<PaintedText*>())
        if (text->text().contains(u"\"name\""_s))
            json = text;
    ASSERT_NE(json, nullptr);
    EXPECT_TRUE(QFontInfo(json->textFont()).fixedPitch())
        << QFontInfo(json->textFont()).family().toStdString();
    // Checks that the fixed pitch belongs to the snapshot font alone and not to the application
    // default.
    EXPECT_FALSE(QFontInfo(QApplication::font()).fixedPitch()) << "the rest of the card is not";
}

TEST(SyncConflictsScreenTest, ARepairCardHasNoAcknowledgeButton)
{
    ScreenFixture f;
    f.alerts = {entry(u"r"_s, SyncEntityType::dialog, ConflictKind::staleWrite, u"{}"_s,
                      uR"({"autoForkFallbackRepair":true})"_s)};
    f.open();
    // A repair card still offers Open even though it drops Acknowledge.
    EXPECT_TRUE(f.find(u"openSyncConflict-r"_s));
    EXPECT_FALSE(f.find(u"acknowledgeSyncConflict-r"_s));
}

TEST(SyncConflictsScreenTest, OpeningATagToastsAndStaysOpeningATaskCloses)
{
    ScreenFixture f;
    f.alerts = {entry(u"t"_s, SyncEntityType::tag, ConflictKind::staleWrite),
                entry(u"c"_s, SyncEntityType::conversation, ConflictKind::staleWrite, u"{}"_s,
                      uR"({"autoForkFallbackRepair":true})"_s)};
    f.open();
    // Opening a tag fails, so the screen shows the message as a toast and does not ask to close.
    f.find<QPushButton>(u"openSyncConflict-t"_s)->click();
    EXPECT_EQ(f.toasts, QStringList{u"Open unavailable for this item type yet."_s});
    EXPECT_EQ(f.closes, 0);
    // Opening a conversation succeeds and emits closeRequested once.
    f.find<QPushButton>(u"openSyncConflict-c"_s)->click();
    EXPECT_EQ(f.closes, 1);
}

TEST(SyncConflictsScreenTest, EscapeCloses)
{
    ScreenFixture f;
    f.open();
    // Escape on the screen emits closeRequested, counted by the fixture's connection.
    QTest::keyClick(f.screen, Qt::Key_Escape);
    EXPECT_EQ(f.closes, 1);
}

} // namespace vellora::sync_alerts_test
