#pragma once

#include <QString>

namespace vellora {

class AppDatabase;

namespace bench {

// A small library that looks lived in: a few projects, tasks with 1 to 60 prompts (one with 50),
// task notes with web links, tagged prompts, saved versions and attachment records with their
// files under `attachmentsDirectory`, and a dozen snippets. Every run writes the same library.
void generateDemoLibrary(AppDatabase& database, const QString& attachmentsDirectory);

} // namespace bench
} // namespace vellora
