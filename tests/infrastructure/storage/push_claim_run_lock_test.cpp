#include "infrastructure/storage/push_claim_run_lock.h"

#include "support/temp_dir.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

TEST(PushClaimRunLockTest, LiesBesideTheRootWhereNoBackupTakesItAlong)
{
    EXPECT_EQ(PushClaimRunLock::lockPathFor(AppStorageLayout(u"/home/me/.local/share/Vellora"_s)),
              u"/home/me/.local/share/Vellora.push-claims.lock"_s);
}

TEST(PushClaimRunLockTest, OneHolderAtATimeAndALiveOneKeepsIt)
{
    test::TempDir dir;
    const AppStorageLayout library(dir.filePath(u"library"_s));
    auto first = std::make_unique<PushClaimRunLock>(library);
    EXPECT_TRUE(first->isHeld());
    // A second program on the same library while the first still runs (or a new library scope
    // while the old one is still open) does not take back the first one's claims.
    EXPECT_FALSE(PushClaimRunLock(library).isHeld());

    first.reset();
    EXPECT_TRUE(PushClaimRunLock(library).isHeld());
}

TEST(PushClaimRunLockTest, TheLockOfAProcessThatDiedIsTakenOver)
{
    test::TempDir dir;
    const AppStorageLayout library(dir.filePath(u"library"_s));
    QProcess ended;
    ended.start(u"true"_s, {});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 deadPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    // As a process that was killed mid-push leaves the file: its pid, no longer running.
    QFile left(PushClaimRunLock::lockPathFor(library));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write(QByteArray::number(deadPid) + "\nvellora\n\n");
    left.close();

    EXPECT_TRUE(PushClaimRunLock(library).isHeld());
}

} // namespace
} // namespace vellora
