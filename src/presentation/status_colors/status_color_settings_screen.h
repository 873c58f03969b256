#pragma once

#include "presentation/theme/app_theme_data.h"

#include <QWidget>

class QBoxLayout;
class QLabel;

namespace vellora {

class StatusColorEditorPanel;
class StatusColorHeroCard;
class StatusColorSettingsController;

// The page on which the user changes the five status colours. Changes show at once everywhere
// (every view reads the palette through the controller); a drag is saved when it ends, resets
// at once. Escape or the back button asks to close the page.
class StatusColorSettingsScreen final : public QWidget
{
    Q_OBJECT

public:
    StatusColorSettingsScreen(StatusColorSettingsController& controller, const AppThemeData& theme,
                              QWidget* parent = nullptr);

    void setTheme(const AppThemeData& theme);
    QString selectedStatus() const { return m_selectedStatus; }

signals:
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildTopBar();
    // The scrolling column below the top bar; returns the layout its sections go into.
    QBoxLayout* buildScrollingColumn(QBoxLayout* page);
    void connectSections();
    void selectStatus(const QString& status);
    void refresh();

    StatusColorSettingsController& m_controller;
    AppThemeData m_theme;
    QString m_selectedStatus;

    QLabel* m_title = nullptr;
    QLabel* m_explanation = nullptr;
    StatusColorHeroCard* m_heroCard = nullptr;
    StatusColorEditorPanel* m_editor = nullptr;
};

} // namespace vellora
