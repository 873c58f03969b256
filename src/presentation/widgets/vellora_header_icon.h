#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

namespace vellora {

struct AppThemeData;

// The prompt glyph of the logo mark (a dot, a chevron and a cursor line on a glassy panel), in
// fixed colours, scaled to any size.
struct VelloraHeaderIconPainter
{
    QColor glyph = QColor::fromRgbF(1, 1, 1, 0.96f);
    QColor highlight = QColor::fromRgbF(1, 1, 1, 0.18f);
    QColor shade = QColor::fromRgbF(0, 0, 0, 0.16f);

    void paint(QPainter& painter, const QSizeF& size) const;
    // Width of the chevron's stroke at the given size.
    static qreal chevronStrokeWidth(qreal size) { return 0.1 * size; }
    bool operator==(const VelloraHeaderIconPainter&) const = default;
};

// The program's logo mark in the theme's accent colours: a rounded square with a three-stop
// gradient, a soft glow and the prompt glyph.
class VelloraHeaderIcon final : public QWidget
{
    Q_OBJECT

public:
    explicit VelloraHeaderIcon(int size, QWidget* parent = nullptr);

    // The accent gradient of the theme; none keeps the palette's highlight colours.
    void setTheme(const AppThemeData* theme);

    static qreal cornerRadius(qreal size) { return 0.36 * size; }
    QColor gradientStart() const { return m_start; }
    QColor gradientEnd() const { return m_end; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
    QColor m_start;
    QColor m_end;
    QColor m_glow;
    VelloraHeaderIconPainter m_glyph;
};

} // namespace vellora
