#pragma once

#include "presentation/theme/app_typography.h"
#include "presentation/widgets/text_measurement.h"

#include <QWidget>

namespace vellora {

// When a prompt was created, as the last piece of its card's footer: one line in the small body
// style, 4 px below the top of its box (the timeline measures it so).
class DialogCreationDateLabel final : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal topPadding = 4;

    explicit DialogCreationDateLabel(QWidget* parent = nullptr);
    ~DialogCreationDateLabel() override;

    void setText(const QString& text, const AppTextStyle& style, qreal textScale);
    const QString& text() const { return m_text.shownText(); }
    QSizeF labelSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppTextStyle m_style;
    qreal m_textScale = 1.0;
    LaidOutText m_text;
};

} // namespace vellora
