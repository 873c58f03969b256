#pragma once

#include "presentation/theme/app_theme_data.h"

#include <QAbstractButton>
#include <QColor>

#include <optional>

namespace vellora {

// The colours of a quick-action button in one state.
struct QuickActionButtonColors
{
    QColor background;
    QColor foreground;
    bool operator==(const QuickActionButtonColors&) const = default;
};

// Active: the given colours, else the theme's strong selection surface under the primary colour.
// Resting: the base surface under the on-surface-variant colour.
QuickActionButtonColors quickActionButtonColors(const AppThemeData& theme, bool active,
                                                const std::optional<QColor>& activeForeground = {},
                                                const std::optional<QColor>& activeBackground = {});

// A square-cornered icon button of the sidebar's quick-action row: as wide as the row gives it,
// 36 px high, the icon alone on a rounded surface, its text only in the tooltip.
class QuickActionButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int buttonHeight = 36;
    static constexpr int iconSize = 18;
    static constexpr qreal radius = 10;

    QuickActionButton(const QString& key, const QString& iconName, const QString& toolTip,
                      QWidget* parent = nullptr);

    void setTheme(const AppThemeData& theme);
    void setActive(bool active);
    bool isActive() const { return m_active; }
    void setActiveColors(std::optional<QColor> foreground, std::optional<QColor> background);
    // The tooltip, which is also what the button reads out as.
    void setToolTipText(const QString& text);
    QuickActionButtonColors shownColors() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_iconName;
    AppThemeData m_theme;
    bool m_hasTheme = false;
    bool m_active = false;
    std::optional<QColor> m_activeForeground;
    std::optional<QColor> m_activeBackground;
};

// An on/off quick action. It keeps no state of its own: a press asks for the opposite of the
// shown value, and the new value comes back through `setValue`.
class QuickActionToggleButton final : public QuickActionButton
{
    Q_OBJECT

public:
    QuickActionToggleButton(const QString& key, const QString& iconName, const QString& onToolTip,
                            const QString& offToolTip, QWidget* parent = nullptr);

    void setValue(bool value);
    bool value() const { return isActive(); }

signals:
    void valueChangeRequested(bool value);

private:
    QString m_onToolTip;
    QString m_offToolTip;
};

} // namespace vellora
