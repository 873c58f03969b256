#pragma once

#include "presentation/status_colors/status_color_painters.h"

#include <QList>
#include <QWidget>

class QBoxLayout;
class QLabel;

namespace vellora {

struct AppThemeData;
class StatusColorChip;
class StatusColorInspector;
class StatusColorPicker;
class StatusColorResolver;

// The editor of the status colour page: a wrapping row of selection chips, and the colour picker
// with the inspector of the selected status, side by side from an available width of 760 px,
// else the picker above the inspector. It shows; the page decides.
class StatusColorEditorPanel final : public QWidget
{
    Q_OBJECT

public:
    explicit StatusColorEditorPanel(QWidget* parent = nullptr);

    void setTheme(const AppThemeData& theme);
    void showStatus(const QString& selectedStatus, const StatusColorResolver& resolver);

signals:
    void statusChosen(const QString& status);
    // The picker moved to a colour for the selected status; the press or drag goes on.
    void colorPreviewed(quint32 argb);
    void colorChangeEnded();
    void resetStatusRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updatePickerDirection();

    StatusColorEditorPanelPainter m_panel;
    QLabel* m_title = nullptr;
    QLabel* m_hint = nullptr;
    QList<StatusColorChip*> m_chips;
    QWidget* m_pickerRow = nullptr;
    QBoxLayout* m_pickerRowLayout = nullptr;
    StatusColorPicker* m_picker = nullptr;
    StatusColorInspector* m_inspector = nullptr;
};

} // namespace vellora
