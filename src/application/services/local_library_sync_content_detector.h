#pragma once

#include <QtGlobal>

namespace vellora {

class AppDatabase;

// How much content a sync would carry: archived rows and the default no-project do not count.
struct LocalLibrarySyncContentSummary
{
    qint64 projects = 0;
    qint64 conversations = 0;
    qint64 dialogs = 0;
    qint64 snippets = 0;

    bool hasSyncRelevantData() const { return projects + conversations + dialogs + snippets > 0; }

    bool operator==(const LocalLibrarySyncContentSummary&) const = default;
};

// Tells an empty library from one with data, for the choice between the local and the cloud
// copy of a library.
class LocalLibrarySyncContentDetector
{
public:
    explicit LocalLibrarySyncContentDetector(AppDatabase& database);

    // Database failures propagate.
    LocalLibrarySyncContentSummary summarize() const;

private:
    AppDatabase& m_database;
};

} // namespace vellora
