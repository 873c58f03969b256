#pragma once

#include "core/conversation_status_filter.h"
#include "presentation/screens/workspace_sidebar/status_filter_menu.h"
#include "presentation/screens/workspace_sidebar/status_filter_picker_controller.h"
#include "presentation/widgets/picker_controller_link.h"

#include <QAbstractButton>
#include <QPointer>

namespace vellora {

class AnchoredDropdownSurface;

// The status filter's button: the filter as a glyph, and on a press the menu that changes it.
// It shows the filter its owner gives it and reports every change (`filterChanged`); the
// owner stores the filter and sets it back. The sidebar shows it as a quick-action button
// (with an arrow), notepad mode as a 24 x 24 icon button.
class ConversationStatusFilterPicker final : public QAbstractButton, public StatusFilterMenuHost
{
    Q_OBJECT

public:
    enum class Style
    {
        quickAction,
        icon,
    };

    ConversationStatusFilterPicker(Style style, const ConversationStatusFilter& filter,
                                   const StatusFilterMenuLook& look, QWidget* parent = nullptr);
    ~ConversationStatusFilterPicker() override;

    const ConversationStatusFilter& filter() const { return m_filter; }
    void setFilter(const ConversationStatusFilter& filter);
    void setLook(const StatusFilterMenuLook& look);
    // The keyboard handle; the picker attaches to it once shown and detaches when it goes. The
    // controller must outlive the picker (its owner keeps it for the screen's life).
    void setController(ConversationStatusFilterPickerController* controller);

    // Whether the menu's look is shown: the menu is open or the filter leaves statuses out.
    bool isActive() const { return m_menuOpen || m_filter.isFiltering(); }
    // The open menu's layer, none while it is closed.
    AnchoredDropdownSurface* menuSurface() const { return m_surface; }

    bool isFilterMenuOpen() const override { return m_menuOpen; }
    void showFilterMenu(bool focusFirstOption) override;
    void dismissFilterMenu() override;

    QSize sizeHint() const override;

signals:
    void filterChanged(const vellora::ConversationStatusFilter& filter);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refreshTexts();
    void paintQuickAction(QPainter& painter);
    void paintIcon(QPainter& painter);

    Style m_style;
    ConversationStatusFilter m_filter;
    StatusFilterMenuLook m_look;
    PickerControllerLink<ConversationStatusFilterPickerController, StatusFilterMenuHost>
        m_controllerLink{*this, *this, PickerAttachMoment::firstShow};
    bool m_menuOpen = false;
    QPointer<AnchoredDropdownSurface> m_surface;
};

} // namespace vellora
