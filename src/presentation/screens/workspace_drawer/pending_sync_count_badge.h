#pragma once

#include "infrastructure/database/sql/watched_query.h"
#include "presentation/theme/app_theme_data.h"

#include <QWidget>

#include <memory>

namespace vellora {

// The number of local changes still waiting to be pushed, on the drawer's "Sync now": a pill
// filled with the primary colour while there are any, muted at 0 (and still showing "0").
// It follows the outbox count for as long as it lives; 0 until the first count arrives.
class PendingSyncCountBadge final : public QWidget
{
    Q_OBJECT

public:
    PendingSyncCountBadge(std::unique_ptr<sql::WatchedQuery<int>> count, const AppThemeData& theme,
                          QWidget* parent = nullptr);
    ~PendingSyncCountBadge() override;

    int count() const { return m_count; }
    bool isFilled() const { return m_count > 0; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setCount(int count);
    QFont labelFont() const;

    std::unique_ptr<sql::WatchedQuery<int>> m_query;
    AppThemeData m_theme;
    int m_count = 0;
};

} // namespace vellora
