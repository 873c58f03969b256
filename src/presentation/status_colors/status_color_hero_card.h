#pragma once

#include "presentation/status_colors/status_color_painters.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;

namespace vellora {

struct AppThemeData;
class StatusColorChip;
class StatusColorResolver;

// The summary card at the top of the status colour page: the palette badge, "Status palette",
// "Reset all" (enabled while any colour differs from the defaults) and a wrapping row of one
// preview chip per status.
class StatusColorHeroCard final : public QWidget
{
    Q_OBJECT

public:
    explicit StatusColorHeroCard(QWidget* parent = nullptr);

    void setTheme(const AppThemeData& theme);
    void showPalette(const StatusColorResolver& resolver);

signals:
    void resetAllRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StatusColorHeroCardPainter m_card;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QPushButton* m_resetAll = nullptr;
    QList<StatusColorChip*> m_chips;
};

} // namespace vellora
