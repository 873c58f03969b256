/*
 * Replays every fuzz target's saved corpus as an ordinary parameterised GoogleTest suite. Each
 * instance pairs a corpus folder name with the entry function that reads it. The test lists that
 * folder under the compile-time corpus root and feeds each file's bytes to the entry in turn. A
 * folder that is missing or empty fails its instance instead of passing with nothing tested.
 */
#include "fuzz_entries.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace vellora::fuzz {
namespace {

// Every saved input of a fuzz target's corpus, seeds and kept findings alike, goes through the
// target's entry again: a crash, a sanitizer report or a broken invariant fails the suite.
struct CorpusTarget
{
    // Folder name under the corpus root, also used as the instance's test name.
    const char* name;
    void (*entry)(QByteArrayView);
};

class CorpusReplay : public ::testing::TestWithParam<CorpusTarget>
{};

TEST_P(CorpusReplay, EverySavedInputPasses)
{
    const QDir corpus(QStringLiteral(VELLORA_FUZZ_CORPUS_DIR) + u'/' +
                      QString::fromLatin1(GetParam().name));
    // Name order keeps the replay order the same from run to run.
    const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << "no saved inputs in " << corpus.path().toStdString();
    for (const QString& name : files) {
        // Tags any GoogleTest failure raised during this file with its name, so the failing input
        // can be found.
        SCOPED_TRACE(name.toStdString());
        QFile file(corpus.filePath(name));
        // An unreadable file stops the rest of this target's corpus.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray input = file.readAll();
        GetParam().entry(input);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay,
                         ::testing::Values(CorpusTarget{"sync_replies", syncReplies},
                                           CorpusTarget{"pull_apply", pullApply},
                                           CorpusTarget{"account_replies", accountReplies},
                                           CorpusTarget{"update_feed", updateFeed},
                                           CorpusTarget{"stored_json", storedJson},
                                           CorpusTarget{"backup_zip", backupZip},
                                           CorpusTarget{"library_file", libraryFile},
                                           CorpusTarget{"text_search", textSearch},
                                           CorpusTarget{"clipboard_payload", clipboardPayload}),
                         [](const ::testing::TestParamInfo<CorpusTarget>& target) {
                             // Names the instance after its target, e.g.
                             // "Targets/CorpusReplay.EverySavedInputPasses/pull_apply".
                             return std::string(target.param.name);
                         });

} // namespace
} // namespace vellora::fuzz
