#pragma once

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <memory>

namespace vellora {

class Clock;
class ClockAnimation;
class SurfaceShadow;
struct AppThemeData;

// The small pin mark of a pinned task, `size` px square (the icon as large as the box), that
// unpins the task when clicked. With no callback it is only a mark: disabled, so that a press
// falls through to the row beneath, without a highlight and with the plain arrow cursor. The
// sidebar shows one per pinned task, so the hover animation and the glow are made only once the
// pointer first comes over a clickable pin.
class ConversationPinButton final : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int hoverAnimationMs = 140;
    static constexpr qreal cornerRadius = 4;
    static constexpr qreal fillAlpha = 0.14;
    static constexpr qreal glowAlpha = 0.55;
    static constexpr qreal glowBlur = 8;
    static constexpr qreal glowSpread = 1;

    ConversationPinButton(qreal size, Clock& clock, QWidget* parent = nullptr);
    ~ConversationPinButton() override;

    // None (an empty function) makes the pin a mere mark.
    void setOnPressed(std::function<void()> onPressed);
    bool hasOnPressed() const { return bool(m_onPressed); }
    // The box's key, as its object name.
    void setPinKey(const QString& key) { setObjectName(key); }
    void setTheme(const AppThemeData& theme);

    qreal pinSize() const { return m_size; }
    QColor color() const { return m_color; }
    // Whether the pin is highlighted (pointer over a clickable pin), and how far the painted
    // highlight has come towards it: 0 none, 1 full.
    bool isHighlighted() const { return m_hovered && hasOnPressed(); }
    qreal highlightShare() const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(bool hovered);
    // Starts the move to the current highlight from what is painted now.
    void animateHighlight(bool wasHighlighted);
    void applyHighlight();

    qreal m_size;
    Clock& m_clock;
    std::function<void()> m_onPressed;
    QColor m_color;
    bool m_hovered = false;
    qreal m_highlightFrom = 0;
    ClockAnimation* m_animation = nullptr;
    std::unique_ptr<SurfaceShadow> m_glow;
};

} // namespace vellora
