#pragma once

#include "presentation/theme/app_theme_data.h"

#include <QWidget>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace vellora {

class StatusColorPicker;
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
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void selectStatus(const QString& status);
    void refresh();
    void updateEditorDirection();

    StatusColorSettingsController& m_controller;
    AppThemeData m_theme;
    QString m_selectedStatus;

    QPushButton* m_resetAll = nullptr;
    QWidget* m_heroCard = nullptr;
    QWidget* m_editorPanel = nullptr;
    QList<QWidget*> m_previewChips;
    QList<QWidget*> m_selectionChips;
    QWidget* m_pickerRow = nullptr;
    QBoxLayout* m_pickerRowLayout = nullptr;
    StatusColorPicker* m_picker = nullptr;
    QLabel* m_inspectorTitle = nullptr;
    QLabel* m_inspectorDescription = nullptr;
    QPushButton* m_resetStatus = nullptr;
    QWidget* m_previewPanel = nullptr;
};

} // namespace vellora
