#pragma once

#include "presentation/theme/app_typography.h"

#include <QWidget>

class QTextLayout;

namespace vellora {

// A short fixed text of the program (a hint, an empty state's title) whose lines are centred in
// the width given. It breaks lines, spaces them and takes its font exactly as measured text
// does (text_measurement.h), so its height for a width is the measured height.
class CentredText final : public QWidget
{
public:
    explicit CentredText(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    void setTextStyle(const AppTextStyle& style, qreal textScale = 1.0);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The exact height of the lines at `width`.
    qreal linesHeight(qreal width) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal layOut(QTextLayout& layout, qreal width) const;

    QString m_text;
    AppTextStyle m_style;
    qreal m_textScale = 1.0;
};

} // namespace vellora
