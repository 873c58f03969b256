#pragma once

#include "presentation/theme/app_theme_data.h"

#include <QWidget>

#include <memory>
#include <optional>

class QGraphicsOpacityEffect;

namespace vellora {

class CircularProgressIndicator;
class ClockAnimation;
class Clock;

// Covers the whole screen while a long data operation (a backup, an import, a repair) runs:
// a card with a spinner and the operation's label at the top, and no pointer input reaches the
// views below. Keys still do (it never takes the focus). It fades in when a label is set and out
// when it is cleared; from the moment the label is cleared pointer input passes again, and once
// faded out it is hidden.
class DataOperationProgressOverlay final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int fadeMs = 120;

    DataOperationProgressOverlay(Clock& clock, const AppThemeData& theme,
                                 QWidget* parent = nullptr);
    ~DataOperationProgressOverlay() override;

    void setLabel(const std::optional<QString>& label);
    const std::optional<QString>& label() const { return m_label; }
    void setTheme(const AppThemeData& theme);
    // Where the card stands, in the overlay's coordinates.
    QRect cardRect() const;
    // How opaque it is drawn now: 0 hidden, 1 fully shown.
    double opacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    QFont labelFont() const;
    void placeSpinner();
    void fadeTo(double opacity);
    void onFadeFrame();

    AppThemeData m_theme;
    std::optional<QString> m_label;
    // What the card says; kept while it fades out after the label was cleared.
    QString m_shownText;
    CircularProgressIndicator* m_spinner = nullptr;
    std::unique_ptr<ClockAnimation> m_fade;
    double m_fadeFrom = 0;
    double m_fadeTo = 0;
    QGraphicsOpacityEffect* m_opacity = nullptr;
};

} // namespace vellora
