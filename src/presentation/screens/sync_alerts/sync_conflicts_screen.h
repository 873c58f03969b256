#pragma once

#include "application/services/failed_sync_change_service.h"
#include "application/services/sync_conflict_service.h"
#include "presentation/theme/app_theme_data.h"

#include <QSet>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QLayout;
class QScrollArea;
class QVBoxLayout;

namespace vellora {

class CommandToasts;

// What the sync alerts screen asks of the staged conflicts and of the local changes that failed
// for good. Without the last three, no failed change is shown.
struct SyncConflictsScreenServices
{
    std::function<std::vector<ConflictStagingEntry>()> list;
    std::function<void(const ConflictStagingEntry&)> acknowledge;
    std::function<SyncConflictOpenOutcome(const ConflictStagingEntry&)> open;
    CommandToasts& toasts;
    std::function<std::vector<FailedSyncChange>()> listFailedChanges{};
    std::function<void(const FailedSyncChange&)> retryFailedChange{};
    std::function<void(const FailedSyncChange&)> dropFailedChange{};
};

// "Sync alerts": first the local changes the server never took, latest first, each with the
// item it belongs to, why it failed, "Drop" and "Retry"; then the conflicts the sync engine
// staged for the user, newest first, each with what was affected, when, its snapshots as
// readable JSON, "Open affected item" and (except for the repair of an automatic copy)
// "Acknowledge". Escape or the back button closes it.
class SyncConflictsScreen final : public QWidget
{
    Q_OBJECT

public:
    SyncConflictsScreen(SyncConflictsScreenServices services, const AppThemeData& theme,
                        QWidget* parent = nullptr);

    // Lists the alerts again.
    void reload();

signals:
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildTopBar();
    QWidget* messageCard(const QString& key, const QString& icon, const QString& title,
                         const QString& body, bool offersRetry);
    QWidget* alertCard(const ConflictStagingEntry& entry);
    QWidget* failedChangeCard(const FailedSyncChange& change);
    QLayout* cardHeader(QWidget* card, const QString& title, const QString& kindLine) const;
    static void addMetaLines(QVBoxLayout* column, QWidget* card,
                             const std::vector<std::pair<QString, QString>>& lines);
    void show(QWidget* content);
    void acknowledge(const ConflictStagingEntry& entry);
    void openAffected(const ConflictStagingEntry& entry);
    void settle(const FailedSyncChange& change, bool retry);
    bool isBusy(const QString& id) const;

    SyncConflictsScreenServices m_services;
    AppThemeData m_theme;
    QScrollArea* m_scroll = nullptr;
    QSet<QString> m_acknowledging;
    QSet<QString> m_opening;
};

} // namespace vellora
