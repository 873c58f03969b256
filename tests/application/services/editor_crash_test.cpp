#include "application/services/typing_sequence.h"

#include "infrastructure/database/app_database.h"
#include "infrastructure/database/tables/conversations_table.h"
#include "infrastructure/database/tables/projects_table.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

constexpr qint64 autosaveDelayMs = 400;
constexpr qint64 checkpointDelayMs = 2000;
// Room for a timer that fires late on a loaded machine.
constexpr qint64 timerSlackMs = 300;
constexpr auto testBudget = std::chrono::seconds(30);
// Past the budget the runs go on until this many kills have been checked: a loaded machine
// spends much of the budget starting children, and fewer kills would prove too little.
constexpr int leastKills = 4;
constexpr auto longestRun = std::chrono::seconds(150);

qint64 wallNowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

struct Keystroke
{
    qsizetype length = 0;
    qint64 at = 0;
    qint64 nextInMs = 0; // until the next keystroke, as the child planned it
};

// The length that must have reached a write made `writtenAfterMs` after the last change: all
// that was typed before a quiet spell at least that long. `start` is what the run began with.
qsizetype mustHaveBeenWritten(const std::vector<Keystroke>& keys, qint64 killedAt,
                              qint64 writtenAfterMs, qsizetype start)
{
    qsizetype length = start;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const qint64 quietUntil = i + 1 < keys.size() ? keys[i + 1].at : killedAt;
        if (quietUntil - keys[i].at >= writtenAfterMs)
            length = keys[i].length;
    }
    return length;
}

// What a kill is aimed at. A kill at any moment mostly lands while nothing is written; aimed
// kills land around the composer's save (400 ms after the last keystroke) or the sync
// checkpoint (2 s after that save), so that a kill inside their transactions is common.
enum class KillAim
{
    anyMoment,
    autosave,
    checkpoint,
    afterCheckpoint, // late enough that the checkpoint must have been recorded
};

struct KillPlan
{
    KillAim aim = KillAim::anyMoment;
    int minPauseMs = 100; // the child's pauses between bursts
    int maxPauseMs = 900;
    qint64 afterLastKeyMs = 0; // for aimed kills: when, after a burst's last keystroke
};

KillPlan drawKillPlan(QRandomGenerator& random, bool timeForALongRun)
{
    const int draw = random.bounded(10);
    if (draw < 3)
        return {};
    if (draw < 7 || !timeForALongRun)
        return {KillAim::autosave, 100, 900, autosaveDelayMs + random.bounded(0, 40)};
    // Pauses longer than the checkpoint needs, so no keystroke comes before the kill.
    if (draw < 9)
        return {KillAim::checkpoint, 4000, 4001,
                autosaveDelayMs + checkpointDelayMs + random.bounded(0, 40)};
    return {KillAim::afterCheckpoint, 4000, 4001,
            autosaveDelayMs + checkpointDelayMs + random.bounded(1000, 1400)};
}

struct StoredPrompt
{
    QString integrity;
    QString draftText;
    // The "draftText" of each outbox entry of the prompt, oldest first.
    std::vector<QString> outboxDraftTexts;
};

StoredPrompt readStoredPrompt(const QString& path)
{
    sql::Connection connection(path);
    StoredPrompt stored;
    stored.integrity =
        connection.selectValue<QString>(u"PRAGMA integrity_check"_s).value_or(QString());
    const auto prompt =
        connection.selectFirst(u"SELECT id, draft_text FROM dialogs WHERE conversation_id = 'c1'"
                               u" ORDER BY updated_at DESC LIMIT 1"_s,
                               [](const sql::Statement& row) {
                                   return std::pair{row.text(0), row.text(1)};
                               });
    if (!prompt)
        return stored;
    stored.draftText = prompt->second;
    const auto fields = connection.select(
        u"SELECT changed_fields_json FROM pending_mutations WHERE entity_type = 'dialog'"
        u" AND entity_id = ? ORDER BY local_enqueue_seq"_s,
        [](const sql::Statement& row) { return row.text(0); }, prompt->first);
    for (const QString& json : fields) {
        const QJsonValue draft =
            QJsonDocument::fromJson(json.toUtf8()).object().value(u"draftText"_s);
        if (draft.isString())
            stored.outboxDraftTexts.push_back(draft.toString());
    }
    return stored;
}

TEST(EditorCrashTest, TextOlderThanTheAutosaveSurvivesAKillAtAnyMoment)
{
    test::TempDir dir;
    const QString path = dir.filePath(u"data.sqlite"_s);
    {
        test::ManualClock clock;
        AppDatabase database(path, clock);
        database.waitForOpen();
        ProjectsTable::insert(database.connection(),
                              ProjectsCompanion::insert(u"p1"_s, u"Work"_s, u"work"_s, 1, 1));
        ConversationsTable::insert(database.connection(),
                                   ConversationsCompanion::insert(u"c1"_s, u"p1"_s, 1, 1, 1));
    }

    QRandomGenerator random(20260301);
    const auto started = std::chrono::steady_clock::now();
    int kills = 0;
    qsizetype longest = 0;
    const auto elapsed = [&] {
        return std::chrono::steady_clock::now() - started;
    };
    while (elapsed() < testBudget || (kills < leastKills && elapsed() < longestRun)) {
        const bool timeForALongRun = elapsed() < testBudget - std::chrono::seconds(5);
        const KillPlan plan = drawKillPlan(random, timeForALongRun);
        const qint64 runFor = random.bounded(150, 2500); // for a kill at any moment
        SCOPED_TRACE(testing::Message()
                     << "kill " << kills + 1 << ", aim " << static_cast<int>(plan.aim));

        QProcess child;
        child.setProgram(QStringLiteral(VELLORA_TYPING_CHILD));
        child.setArguments(
            {dir.path(), QString::number(plan.minPauseMs), QString::number(plan.maxPauseMs)});
        child.start();
        ASSERT_TRUE(child.waitForStarted(10'000));

        qsizetype start = -1;
        std::vector<Keystroke> keys;
        qint64 readyAt = 0;
        std::optional<qint64> killAt;
        QByteArray pending;
        const auto readLines = [&] {
            pending += child.readAllStandardOutput();
            qsizetype newline;
            while ((newline = pending.indexOf('\n')) >= 0) {
                const QList<QByteArray> words = pending.left(newline).split(' ');
                pending.remove(0, newline + 1);
                if (words.value(0) == "ready") {
                    start = words.value(1).toLongLong();
                    readyAt = wallNowMs();
                    if (plan.aim == KillAim::anyMoment)
                        killAt = readyAt + runFor;
                } else if (words.value(0) == "typed" && words.size() == 4) {
                    const Keystroke key{words[1].toLongLong(), words[2].toLongLong(),
                                        words[3].toLongLong()};
                    keys.push_back(key);
                    if (!killAt && plan.aim != KillAim::anyMoment &&
                        key.nextInMs > plan.afterLastKeyMs)
                        killAt = key.at + plan.afterLastKeyMs;
                }
            }
        };
        while (!killAt || wallNowMs() < *killAt) {
            ASSERT_EQ(child.state(), QProcess::Running)
                << child.readAllStandardError().toStdString();
            child.waitForReadyRead(killAt ? std::clamp<qint64>(*killAt - wallNowMs(), 1, 20) : 20);
            readLines();
        }
        const qint64 killedAt = wallNowMs();
        child.kill(); // SIGKILL: no handler, no flush
        child.waitForFinished(10'000);
        readLines();
        ++kills;

        const StoredPrompt stored = readStoredPrompt(path);
        ASSERT_EQ(stored.integrity, u"ok"_s);
        for (qsizetype i = 0; i < stored.draftText.size(); ++i)
            ASSERT_EQ(stored.draftText[i], test::typingSequenceAt(i)) << "position " << i;
        ASSERT_GE(stored.draftText.size(),
                  mustHaveBeenWritten(keys, killedAt, autosaveDelayMs + timerSlackMs, start));

        // The checkpoint hands the outbox the text it read from the prompt row: never more than
        // the row holds, and all of it once the checkpoint has had its time.
        for (const QString& outboxText : stored.outboxDraftTexts)
            ASSERT_TRUE(stored.draftText.startsWith(outboxText))
                << "outbox " << outboxText.size() << " characters, stored "
                << stored.draftText.size();
        const qsizetype mustBeInTheOutbox = mustHaveBeenWritten(
            keys, killedAt, autosaveDelayMs + checkpointDelayMs + 2 * timerSlackMs, 0);
        if (mustBeInTheOutbox > 0) {
            ASSERT_FALSE(stored.outboxDraftTexts.empty());
            ASSERT_GE(stored.outboxDraftTexts.back().size(), mustBeInTheOutbox);
        }
        longest = stored.draftText.size();
    }
    EXPECT_GE(kills, leastKills);
    EXPECT_GT(longest, 0);
}

} // namespace
} // namespace vellora
