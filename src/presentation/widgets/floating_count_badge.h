#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

namespace vellora {

struct AppThemeData;

// A count laid over the top-right corner of a button, 7 px above it and 7 px beyond its right
// edge, in white on the theme's accent gradient with its glow; hidden while the count is 0.
// It lives in a widget that holds the button (not in the button, whose bounds would cut the
// corner that sticks out) and follows the button wherever layouts move it.
class FloatingCountBadge final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int overhang = 7;
    static constexpr int minDiameter = 20;
    static constexpr int horizontalPadding = 5;
    static constexpr int verticalPadding = 2;
    static constexpr int textPixelSize = 11;

    // `anchor` must lie inside `parent`.
    FloatingCountBadge(QWidget* anchor, QWidget* parent);
    ~FloatingCountBadge() override;

    int count() const { return m_count; }
    void setCount(int count);
    void setTheme(const AppThemeData& theme);
    // The painted pill in the parent's coordinates (the widget adds room for the glow).
    QRect pillGeometry() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QSize pillSize() const;
    QMargins glowRoom() const;
    void follow();

    QPointer<QWidget> m_anchor;
    int m_count = 0;
    quint32 m_gradientStart = 0;
    quint32 m_gradientEnd = 0;
    quint32 m_glow = 0;
};

} // namespace vellora
