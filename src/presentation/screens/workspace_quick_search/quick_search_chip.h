#pragma once

#include "presentation/theme/app_typography.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>

namespace vellora {

// What a chip of the find bar shows: an optional leading icon and one line of text on a pill.
struct QuickSearchChipLook
{
    QString text;
    QString iconName; // empty: no icon
    quint32 fill = 0;
    std::optional<quint32> fillEnd; // a left-to-right gradient from `fill` to it
    std::optional<quint32> border;
    quint32 foreground = 0;
    AppTextStyle textStyle;
    // Longer text is cut with an ellipsis; the padding and the icon come on top.
    std::optional<qreal> maxTextWidth;

    bool operator==(const QuickSearchChipLook&) const = default;
};

// A pill-shaped label of the find bar ("Quick search active", "Esc to close", the counter). It is
// as wide as its text needs (up to the text's maximum) and its padding, with the text on one line
// at the right end; its text is also its accessible name.
class QuickSearchChip final : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal horizontalPadding = 10;
    static constexpr qreal verticalPadding = 5;
    static constexpr qreal iconSize = 14;
    static constexpr qreal iconGap = 6;

    explicit QuickSearchChip(QWidget* parent = nullptr);

    void setLook(const QuickSearchChipLook& look);
    const QuickSearchChipLook& look() const { return m_look; }
    // The text as painted in the chip's current width (elided when it does not fit).
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF textBox() const;

    QuickSearchChipLook m_look;
    QFont m_font;
};

} // namespace vellora
