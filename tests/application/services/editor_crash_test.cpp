#include "application/services/typing_sequence.h"

#include "infrastructure/database/app_database.h"
#include "infrastructure/database/tables/conversations_table.h"
#include "infrastructure/database/tables/projects_table.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

#include <QDateTime>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <chrono>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

constexpr qint64 autosaveDelayMs = 400;
// Room for a timer that fires late on a loaded machine.
constexpr qint64 timerSlackMs = 300;
constexpr auto testBudget = std::chrono::seconds(30);

qint64 wallNowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

struct Keystroke
{
    qsizetype length = 0;
    qint64 at = 0;
};

// The length the library must hold after a kill at `killedAt`: everything typed before a quiet
// spell longer than the autosave delay (plus slack).
qsizetype mustHaveBeenSaved(const std::vector<Keystroke>& keys, qint64 killedAt, qsizetype start)
{
    qsizetype length = start;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const qint64 quietUntil = i + 1 < keys.size() ? keys[i + 1].at : killedAt;
        if (quietUntil - keys[i].at >= autosaveDelayMs + timerSlackMs)
            length = keys[i].length;
    }
    return length;
}

QString storedDraft(const QString& path, QString* integrity)
{
    sql::Connection connection(path);
    *integrity = connection.selectValue<QString>(u"PRAGMA integrity_check"_s).value_or(QString());
    return connection
        .selectValue<QString>(u"SELECT draft_text FROM dialogs WHERE conversation_id = 'c1'"
                              u" ORDER BY updated_at DESC LIMIT 1"_s)
        .value_or(QString());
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
    while (std::chrono::steady_clock::now() - started < testBudget) {
        QProcess child;
        child.setProgram(QStringLiteral(VELLORA_TYPING_CHILD));
        child.setArguments({dir.path()});
        child.start();
        ASSERT_TRUE(child.waitForStarted(10'000));

        qsizetype start = -1;
        std::vector<Keystroke> keys;
        const qint64 runFor = random.bounded(150, 2500);
        qint64 readyAt = 0;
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
                } else if (words.value(0) == "typed" && words.size() == 3) {
                    keys.push_back({words[1].toLongLong(), words[2].toLongLong()});
                }
            }
        };
        while (start < 0 || wallNowMs() - readyAt < runFor) {
            ASSERT_EQ(child.state(), QProcess::Running)
                << child.readAllStandardError().toStdString();
            child.waitForReadyRead(20);
            readLines();
        }
        const qint64 killedAt = wallNowMs();
        child.kill(); // SIGKILL: no handler, no flush
        child.waitForFinished(10'000);
        readLines();
        ++kills;

        QString integrity;
        const QString stored = storedDraft(path, &integrity);
        ASSERT_EQ(integrity, u"ok"_s) << "after kill " << kills;
        for (qsizetype i = 0; i < stored.size(); ++i)
            ASSERT_EQ(stored[i], test::typingSequenceAt(i)) << "position " << i;
        const qsizetype required = mustHaveBeenSaved(keys, killedAt, start);
        ASSERT_GE(stored.size(), required) << "after kill " << kills;
        longest = stored.size();
    }
    EXPECT_GT(kills, 3);
    EXPECT_GT(longest, 0);
}

} // namespace
} // namespace vellora
