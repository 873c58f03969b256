#pragma once

#include "presentation/status_colors/status_color_painters.h"
#include "presentation/widgets/value_painted_widget.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace vellora {

struct AppThemeData;
class StatusColorResolver;

// The selected status up close: its name and description, "Default" to reset a custom colour,
// and the preview panel.
class StatusColorInspector final : public QWidget
{
    Q_OBJECT

public:
    explicit StatusColorInspector(QWidget* parent = nullptr);

    // The description of a status; any other text gets a general one.
    static QString descriptionOf(const QString& status);

    void setTheme(const AppThemeData& theme);
    void showStatus(const QString& status, const StatusColorResolver& resolver);

signals:
    void resetRequested();

private:
    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
    QPushButton* m_reset = nullptr;
    ValuePaintedWidget<StatusColorPreviewPainter>* m_preview = nullptr;
};

} // namespace vellora
