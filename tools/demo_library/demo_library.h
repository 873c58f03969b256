#pragma once

#include <QString>

namespace vellora {

class AppDatabase;

namespace demo {

// A small library that looks lived in: four projects, tasks with 1 to 60 prompts (one with 50)
// and 190 more without prompts for the task list (every status, pins, a conflict copy, a title
// that looks like markup), task notes with web links, tagged prompts, saved versions and
// attachment records with their files under `attachmentsDirectory`, and a dozen snippets. Every run
// writes the same library.
void generateDemoLibrary(AppDatabase& database, const QString& attachmentsDirectory);

// Writes the demo library where the program looks for it when started with `homePath` as HOME
// and `homePath`/data as XDG_DATA_HOME, with a view state that opens it on all projects, and
// returns the library file's path. Throws
// std::runtime_error when a library is already there or cannot be written. The pictures and
// documents among the attachments are drawn with fonts: a QGuiApplication must exist.
QString writeDemoLibraryIntoHome(const QString& homePath);

// Gives the prompt the library opens first (the newest open prompt of its 50-prompt task) a
// text of about 5 MB in 100,000 numbered lines, to try the editors on a very long prompt.
void makeFirstPromptHuge(const QString& databaseFilePath);

} // namespace demo
} // namespace vellora
