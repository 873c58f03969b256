#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace vellora {

struct AppThemeData;

// The frame of a split button: the primary action and a trailing part (usually a menu opener)
// in one rounded, outlined surface with a thin divider; the whole surface tints while the
// pointer is over it. The frame itself has no action: clicks go to the parts.
class AppSplitButtonSurface final : public QWidget
{
    Q_OBJECT

public:
    AppSplitButtonSurface(QWidget* primary, QWidget* trailing, bool expandPrimary,
                          QWidget* parent = nullptr);

    void setTheme(const AppThemeData* theme);
    // Room between the outline and the parts (1 px at first); with 0 the outline is drawn over
    // the parts' edges, so the surface is exactly as large as its parts.
    void setPartsInset(int inset);

    bool isHovered() const { return m_hovered; }
    // 0 (resting) to 1 (hovered); follows the hovered flag over 140 ms.
    qreal hoverProgress() const { return m_progress; }
    QColor lineColor() const;
    QColor backgroundColor() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHovered(bool hovered);

    QWidget* m_divider = nullptr;
    QVariantAnimation* m_animation = nullptr;
    bool m_hovered = false;
    qreal m_progress = 0;
    QColor m_outline;
    QColor m_primary;
    QColor m_surface;
    QColor m_subtleSelection;
};

} // namespace vellora
