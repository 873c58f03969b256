#pragma once

#include "presentation/theme/app_theme_data.h"

#include <QWidget>

#include <optional>

namespace vellora {

class CircularProgressIndicator;
class Clock;

// Covers the whole screen while a long data operation (a backup, an import, a repair) runs:
// a card with a spinner and the operation's label at the top, and no pointer input reaches the
// views below. Keys still do (it never takes the focus). Without a label it is hidden and lets
// everything through.
class DataOperationProgressOverlay final : public QWidget
{
    Q_OBJECT

public:
    DataOperationProgressOverlay(Clock& clock, const AppThemeData& theme,
                                 QWidget* parent = nullptr);

    void setLabel(const std::optional<QString>& label);
    const std::optional<QString>& label() const { return m_label; }
    void setTheme(const AppThemeData& theme);
    // Where the card stands, in the overlay's coordinates.
    QRect cardRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    QFont labelFont() const;
    void placeSpinner();

    AppThemeData m_theme;
    std::optional<QString> m_label;
    CircularProgressIndicator* m_spinner = nullptr;
};

} // namespace vellora
