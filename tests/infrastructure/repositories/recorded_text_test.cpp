#include "core/utils/json_payload.h"
#include "infrastructure/repositories/conversation_repository.h"
#include "infrastructure/repositories/project_repository.h"
#include "infrastructure/repositories/search_repository.h"
#include "infrastructure/repositories/snippet_repository.h"
#include "repository_test_support.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// What the library holds and what its outbox sends must be the same text, also when the text is
// not well-formed UTF-16 (half of a surrogate pair, as a cut paste or a broken file leaves it).
class RecordedTextTest : public test::RepositoryTest
{
protected:
    RecordedTextTest() { addProject(u"p1"_s); }

    // The changed field `key` of the newest outbox entry, as the push would read it.
    QString sentText(const char* key)
    {
        const QString json = outbox().back().changedFieldsJson;
        return textOfJsonString(
            decodeJsonObject(json, PendingMutationRepository::changedFieldsLabel)[key]);
    }

    ProjectRepository projects{*database, idGenerator, clock};
    ConversationRepository conversations{*database, idGenerator, clock};
    SearchRepository search{*database};
    SnippetRepository snippets{*database, idGenerator, clock, search};
};

TEST_F(RecordedTextTest, TextFieldsReachTheOutboxAsTheLibraryStoresThem)
{
    const QString broken = u"a"_s + QChar(0xD83D) + u"b "_s + QChar(0xDE00) + u"c"_s;
    struct Case
    {
        const char* name;
        const char* key;
        // Writes `text` and returns it as the content row now holds it.
        std::function<QString(const QString& text)> write;
    };
    const Case cases[] = {
        {"project name", "name",
         [&](const QString& text) {
             return projects.getById(projects.createProject(text))->name;
         }},
        {"task title", "title",
         [&](const QString& text) {
             addTask(u"t1"_s, u"p1"_s);
             conversations.renameConversation(u"t1"_s, text);
             return *conversations.getById(u"t1"_s)->title;
         }},
        {"task notes", "taskNotes",
         [&](const QString& text) {
             conversations.setTaskNotes(u"t1"_s, text);
             return *conversations.getById(u"t1"_s)->taskNotes;
         }},
        {"snippet content", "content",
         [&](const QString& text) {
             return snippets.getById(snippets.saveSnippet(text, std::nullopt, false, {}, u"T"_s))
                 ->content;
         }},
        {"snippet title", "title",
         [&](const QString& text) {
             return snippets.getById(snippets.saveSnippet(u"C"_s, std::nullopt, false, {}, text))
                 ->title;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString stored = c.write(broken);
        EXPECT_EQ(stored, broken);
        EXPECT_TRUE(outbox().back().changedFieldsJson.contains(u"a\\ud83db \\ude00c"_s))
            << outbox().back().changedFieldsJson.toStdString();
        EXPECT_EQ(sentText(c.key), stored);
    }
}

} // namespace
} // namespace vellora
