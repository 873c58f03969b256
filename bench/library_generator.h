#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace vellora {

class AppDatabase;

namespace bench {

struct LibraryShape
{
    int projects = 25;
    int tasks = 10'000;
    int promptsPerTask = 10;
    int minPromptLength = 80;
    int maxPromptLength = 1'500;
    std::uint32_t seed = 20'240'601; // fixed, so every run measures the same library
};

struct GeneratedLibrary
{
    QStringList taskIds;
    QStringList promptIds;        // promptIds[i] belongs to taskIds[i / promptsPerTask]
    QStringList visiblePromptIds; // of the tasks that are not pending delete
};

// Fills an open, empty library with projects, tasks (a few pinned, a few conflict copies, a few
// pending deletes) and prompts of word-like text, all from one seeded generator.
GeneratedLibrary generateLibrary(AppDatabase& database, const LibraryShape& shape = {});

// Writes the full-text row of every visible prompt in one statement, the rows the program's
// saves write one by one, each in the slot of its prompt as they are.
void indexEveryVisiblePrompt(AppDatabase& database);

struct LargePromptTask
{
    QString taskId;
    QString promptId;
};

// Adds a task of its own (in a project of its own) whose one open prompt holds `characters`
// characters of word-like lines, its activity at `lastActivityAt` (later than every generated
// task's, so the workspace opens the latest of them). `name` tells the task and its prompt apart
// from the others. The same text every run.
LargePromptTask addLargePromptTask(AppDatabase& database, const QString& name, qsizetype characters,
                                   qint64 lastActivityAt);

} // namespace bench
} // namespace vellora
