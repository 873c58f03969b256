#pragma once

#include "core/conversation_status_filter.h"
#include "presentation/screens/workspace_sidebar/status_filter_menu.h"
#include "presentation/screens/workspace_sidebar/status_filter_picker_controller.h"
#include "presentation/widgets/picker_controller_link.h"

#include <QPointer>
#include <QWidget>

namespace vellora {

class AnchoredDropdownSurface;
class KanbanToolbarLabeledControl;
class KanbanToolbarMenuButton;

// The toolbar's "Status" button: the filter's glyph and label ("All statuses", "4 statuses",
// "DRAFT, OPEN"), highlighted in the filter accent while it filters or its menu is open. A
// click, or the board's Ctrl+3 through the controller, opens the status filter menu under (or
// above) it; every change made in the menu is reported at once.
class KanbanStatusFilterPicker final : public QWidget, public StatusFilterMenuHost
{
    Q_OBJECT

public:
    static inline const QString key = QStringLiteral("workspaceKanbanStatusFilter");
    static constexpr qreal glyphSize = 11;

    KanbanStatusFilterPicker(const ConversationStatusFilter& filter,
                             const StatusFilterMenuLook& look, QWidget* parent = nullptr);
    ~KanbanStatusFilterPicker() override;

    // The command chords that open the menu and close it again.
    static QList<QKeyCombination> commandChords();

    const ConversationStatusFilter& filter() const { return m_filter; }
    void setFilter(const ConversationStatusFilter& filter);
    void setLook(const StatusFilterMenuLook& look);
    void setController(ConversationStatusFilterPickerController* controller);

    KanbanToolbarMenuButton& button() const { return *m_button; }
    AnchoredDropdownSurface* menuSurface() const { return m_surface; }

    bool isFilterMenuOpen() const override { return m_surface != nullptr; }
    void showFilterMenu(bool focusFirstOption) override;
    void dismissFilterMenu() override;

signals:
    void filterChanged(const vellora::ConversationStatusFilter& filter);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshFace();

    ConversationStatusFilter m_filter;
    StatusFilterMenuLook m_look;
    PickerControllerLink<ConversationStatusFilterPickerController, StatusFilterMenuHost>
        m_controllerLink{*this, *this};
    KanbanToolbarMenuButton* m_button;
    KanbanToolbarLabeledControl* m_labeled;
    QPointer<AnchoredDropdownSurface> m_surface;
};

} // namespace vellora
