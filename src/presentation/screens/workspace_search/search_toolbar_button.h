#pragma once

#include "presentation/theme/app_theme_data.h"

#include <QAbstractButton>

#include <memory>
#include <optional>

namespace vellora {

// Colours a search toolbar button is given; each replaces the default of its part.
struct SearchToolbarButtonColors
{
    std::optional<quint32> fill;
    std::optional<quint32> foreground;
    std::optional<quint32> border;

    bool operator==(const SearchToolbarButtonColors&) const = default;
};

// One small painted button of the search field: an icon of the icon font or a short bold label
// ("Cc"), its tooltip also its accessible name. Selected: the strong selection surface, the
// primary colour and a primary outline, unless other colours are given. Unselected without given
// colours: a plain icon button. Disabled: drawn at 45 % opacity and not pressable.
class SearchToolbarButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Content
    {
        icon,
        label,
    };

    static constexpr int fixedSide = 28;
    static constexpr int denseSide = 28;
    static constexpr int regularSide = 34;
    static constexpr qreal disabledOpacity = 0.45;

    // `text` is the icon's name or the label.
    SearchToolbarButton(Content content, const QString& text, const QString& toolTip, int iconSize,
                        QWidget* parent = nullptr);

    void setTheme(const AppThemeData& theme);
    void setDense(bool dense);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // A label drawn in the primary colour (the mode it names is on).
    void setActive(bool active);
    bool isActive() const { return m_active; }
    void setToolTipText(const QString& toolTip);
    // The frame's corner radius; none: round.
    void setCornerRadius(std::optional<qreal> radius);
    void setColors(const SearchToolbarButtonColors& colors);
    const SearchToolbarButtonColors& colors() const { return m_colors; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Content m_content;
    QString m_text;
    int m_iconSize;
    AppThemeData m_theme;
    bool m_dense = false;
    bool m_selected = false;
    bool m_active = false;
    std::optional<qreal> m_cornerRadius;
    SearchToolbarButtonColors m_colors;
};

// The "Search by tags" button at the end of the empty sidebar search field: a tag icon, 16 px in
// the dense look, 18 px otherwise. Its press opens the tag search sheet.
std::unique_ptr<SearchToolbarButton> makeTagDialogSearchButton(bool isDense);

} // namespace vellora
