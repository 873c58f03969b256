#pragma once

#include "application/services/sync_conflict_service.h"
#include "presentation/theme/app_theme_data.h"

#include <QSet>
#include <QWidget>

#include <functional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace vellora {

class CommandToasts;

// What the sync alerts screen asks of the staged conflicts.
struct SyncConflictsScreenServices
{
    std::function<std::vector<ConflictStagingEntry>()> list;
    std::function<void(const ConflictStagingEntry&)> acknowledge;
    std::function<SyncConflictOpenOutcome(const ConflictStagingEntry&)> open;
    CommandToasts& toasts;
};

// "Sync alerts": the conflicts the sync engine staged for the user, newest first, each with
// what was affected, when, its snapshots as readable JSON, "Open affected item" and (except for
// the repair of an automatic copy) "Acknowledge". Escape or the back button closes it.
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
    void show(QWidget* content);
    void acknowledge(const ConflictStagingEntry& entry);
    void openAffected(const ConflictStagingEntry& entry);
    bool isBusy(const QString& id) const;

    SyncConflictsScreenServices m_services;
    AppThemeData m_theme;
    QScrollArea* m_scroll = nullptr;
    QSet<QString> m_acknowledging;
    QSet<QString> m_opening;
};

} // namespace vellora
