#pragma once

#include "presentation/theme/app_theme_data.h"

#include <QPointer>
#include <QToolButton>

namespace vellora {

class AnchoredDropdownSurface;

// The card's compact "Reorder prompt" button: it opens the Move up / Move down menu under
// itself and reports the choice.
class DialogReorderMenuButton final : public QToolButton
{
    Q_OBJECT

public:
    static constexpr int iconSize = 16;

    explicit DialogReorderMenuButton(QWidget* parent = nullptr);

    void setTheme(const AppThemeData& theme);
    void setCanMove(bool up, bool down);
    // Opens the menu; from the keyboard the first enabled row takes the focus at once. Nothing
    // opens while the button is not shown.
    void showMenu(bool focusFirstOption = false);
    // Closes an open menu without a choice (the button now stands for another prompt).
    void dismissMenu();

signals:
    void moveUpRequested();
    void moveDownRequested();

private:
    AppThemeData m_theme;
    bool m_canMoveUp = false;
    bool m_canMoveDown = false;
    QPointer<AnchoredDropdownSurface> m_menu;
};

} // namespace vellora
