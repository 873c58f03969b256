#pragma once

#include "presentation/screens/workspace_sidebar/sidebar_body.h"

#include <QWidget>

namespace vellora {

class CentredText;
struct AppThemeData;

// The task list's message when it has no entries: a 24 px icon, the title and one line under
// it, centred with 18 px around them.
class SidebarEmptyMessage final : public QWidget
{
public:
    explicit SidebarEmptyMessage(QWidget* parent = nullptr);

    void setState(const SidebarEmptyState& state);
    const SidebarEmptyState& state() const { return m_state; }
    void setTheme(const AppThemeData& theme);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SidebarEmptyState m_state;
    QWidget* m_icon;
    CentredText* m_title;
    CentredText* m_line;
    QColor m_iconColor;
};

} // namespace vellora
