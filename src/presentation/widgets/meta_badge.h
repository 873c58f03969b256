#pragma once

#include "presentation/theme/app_typography.h"
#include "presentation/widgets/text_measurement.h"

#include <QWidget>

#include <optional>

namespace vellora {

struct AppThemeData;

// A small one-line label (a status, a version, a tag, a count, an age): the text in the small
// label style with 7 px left and right and 4 px above and below; filled, it sits on a rounded
// surface. Painted, and as large as the timeline measures it (label + 14 by 8).
class MetaBadge final : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal horizontalPadding = 7;
    static constexpr qreal verticalPadding = 4;
    static constexpr qreal cornerRadius = 9;

    struct Look
    {
        QString label;
        AppTextStyle textStyle;
        qreal textScale = 1.0;
        quint32 foreground = 0;
        quint32 background = 0;
        bool filled = true;

        // The theme's small label style; the text on the scheme's on-surface colour and the
        // surface its highest container (its surface when it has none) unless given.
        static Look of(const AppThemeData& theme, const QString& label, qreal textScale = 1.0,
                       bool filled = true, std::optional<quint32> background = std::nullopt,
                       std::optional<quint32> foreground = std::nullopt);
        bool operator==(const Look&) const = default;
    };

    explicit MetaBadge(QWidget* parent = nullptr);
    ~MetaBadge() override;

    // Relays the label out only when its text, style or scale changed.
    void setLook(const Look& look);
    const Look& look() const { return m_look; }
    const QString& label() const { return m_look.label; }

    // The exact size: the laid-out label plus the padding.
    QSizeF badgeSize() const;
    QSize sizeHint() const override;

    // Paints a badge into `box` (the label centred in it).
    static void paint(QPainter& painter, const QRectF& box, const Look& look,
                      const LaidOutText& text);
    static LaidOutText layOutLabel(const Look& look);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
    LaidOutText m_text;
};

} // namespace vellora
