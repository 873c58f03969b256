#pragma once

#include "presentation/theme/app_background_image.h"
#include "presentation/theme/app_theme_data.h"

#include <QFuture>
#include <QRect>
#include <QWidget>

#include <optional>
#include <set>
#include <vector>

class QAbstractButton;
class QScrollArea;

namespace vellora {

class Clock;

// The answer of the background menu: the chosen picture, or none for no picture.
struct AppBackgroundImageMenuSelection
{
    std::optional<AppBackgroundImageId> id;

    bool operator==(const AppBackgroundImageMenuSelection&) const = default;
};

struct BackgroundImageMenuRequest
{
    // The global rectangle the menu opens beside (its end edges aligned with the menu's).
    QRect anchor;
    // The "None" entry takes the focus even when a picture is chosen.
    bool focusFirstOption = false;
    std::optional<AppBackgroundImageId> currentImageId;
};

// What the background menu lists: "None", then one collapsible section per category of the
// catalogue with its pictures. The current choice is checked and its section starts open
// ("Abstract" when there is no picture). The arrow keys move the focus over the entries and
// headers as they stand on screen, Enter or Space activates, Escape dismisses.
class BackgroundImageMenuContent final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int menuWidth = 292;
    static constexpr int maxMenuHeight = 420;
    static constexpr int itemHeight = 56;
    static constexpr QSize swatchSize{38, 24};
    static constexpr int expandDurationMs = 180;
    static inline const QString noneKey = QStringLiteral("drawerBackgroundImageMenuItem-none");

    // Without a clock the sections open and close at once.
    BackgroundImageMenuContent(std::optional<AppBackgroundImageId> currentImageId,
                               bool focusFirstOption, const AppThemeData& theme,
                               Clock* clock = nullptr, QWidget* parent = nullptr);
    ~BackgroundImageMenuContent() override;

    bool isExpanded(AppBackgroundImageCategory category) const;
    QScrollArea* scrollArea() const { return m_scroll; }
    // The entry that takes the focus when the menu opens.
    QAbstractButton* initialFocus() const { return m_initialFocus; }

signals:
    void chosen(const AppBackgroundImageMenuSelection& selection);
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Section;

    void toggle(AppBackgroundImageCategory category);
    // The entries and headers a person can reach now, top to bottom.
    std::vector<QAbstractButton*> focusOrder() const;
    void moveFocus(QAbstractButton* from, int step);
    void watchOption(QAbstractButton* option);

    QScrollArea* m_scroll = nullptr;
    QAbstractButton* m_none = nullptr;
    std::vector<Section*> m_sections;
    std::set<AppBackgroundImageCategory> m_expanded;
    QAbstractButton* m_initialFocus = nullptr;
};

// Opens the background menu over `context`'s window ("Background image menu", key
// "drawerBackgroundImageMenu", 292 px wide, at most 420 px high). It completes with the choice
// (the current picture too), or with nothing when it was dismissed by Escape or a press outside.
QFuture<std::optional<AppBackgroundImageMenuSelection>>
showBackgroundImageDropdownMenu(QWidget& context, const BackgroundImageMenuRequest& request,
                                const AppThemeData& theme, Clock* clock = nullptr);

} // namespace vellora
