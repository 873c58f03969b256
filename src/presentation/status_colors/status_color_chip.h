#pragma once

#include "presentation/status_colors/status_color_painters.h"

#include <QAbstractButton>
#include <QVariantAnimation>

namespace vellora {

struct AppThemeData;

// A chip of one status: the preview chip of the summary card, or the selection chip of the
// editor (checkable, animating between its two looks over 180 ms). It always asks for the room
// of its whole label and tag; rows of chips wrap rather than cut them.
class StatusColorChip final : public QAbstractButton
{
public:
    StatusColorChip(const QString& status, bool selectable, QWidget* parent);

    QString status() const { return m_status; }
    void setTheme(const AppThemeData& theme);
    void setLook(const StatusColorVisual& visual, bool isDefault);

    QSize sizeHint() const override { return m_painter.sizeHint(); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_status;
    StatusChipPainter m_painter;
    QVariantAnimation m_animation;
};

} // namespace vellora
