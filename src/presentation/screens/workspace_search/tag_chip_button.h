#pragma once

#include "presentation/theme/app_theme_data.h"

#include <QAbstractButton>

namespace vellora {

// A checkable filter chip: a stadium with its label ("#" and the tag's name, plain text), filled
// and ticked while checked.
class TagChipButton final : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int chipHeight = 32;
    static constexpr int sidePadding = 12;

    TagChipButton(const QString& tagId, const QString& label, const AppThemeData& theme,
                  QWidget* parent = nullptr);

    const QString& tagId() const { return m_tagId; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    QString m_tagId;
    AppThemeData m_theme;
};

} // namespace vellora
