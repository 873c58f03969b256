#pragma once

#include "presentation/theme/app_theme_data.h"

#include <QAbstractButton>

#include <memory>

namespace vellora {

class Clock;
class ClockAnimation;

// The small tab hanging from the top edge of the workspace that switches to notepad mode. It
// lights up towards the primary colour under the pointer and when reached by Tab; a disabled
// one (during a switch) fades, loses its light at once and ignores presses.
class NotepadModeEntryButton final : public QAbstractButton
{
    Q_OBJECT

public:
    static inline const QString key = QStringLiteral("notepadModeEntryButton");
    static inline const QString label = QStringLiteral("Enter Notepad mode");
    static constexpr int highlightMs = 170;
    static constexpr QSize surfaceSize{116, 28};
    static constexpr double disabledOpacity = 0.52;

    NotepadModeEntryButton(Clock& clock, QWidget* parent = nullptr);
    ~NotepadModeEntryButton() override;

    void setTheme(const AppThemeData& theme);
    // The surface's top centre at `point` (in the parent's coordinates); the widget takes the
    // room of its shadow around it.
    void placeTopCentreAt(const QPoint& point);
    // 0 plain, 1 fully lit.
    double shownHighlight() const;
    bool isHighlighted() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void followHighlight(bool animate);

    AppThemeData m_theme;
    std::unique_ptr<ClockAnimation> m_highlight;
    double m_from = 0;
    double m_to = 0;
    bool m_hovered = false;
    bool m_focusHighlighted = false;
};

} // namespace vellora
