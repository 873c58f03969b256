#pragma once

#include "core/prompt_target.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/theme/app_typography.h"

#include <QSizeF>
#include <QWidget>

class QToolButton;

namespace vellora {

class AppSplitButtonSurface;
class PromptCopyLabelButton;
class PromptTargetMenuButton;

// A split button: the main part copies to the remembered target, the arrow opens the target
// menu. The labelled form (a prompt card's) shows "Copy" and the arrow in one outlined surface;
// the compact form (the composer's) a copy icon and the arrow, each at least 30 px square.
class PromptCopySplitButton : public QWidget
{
    Q_OBJECT

public:
    enum class Form
    {
        labelled,
        compact,
    };

    static inline const QString copyLabel = QStringLiteral("Copy");
    // The labelled form's main part: padding around its label.
    static constexpr qreal labelHPadding = 10;
    static constexpr qreal labelVPadding = 6;
    static constexpr qreal dividerWidth = 1;
    // The arrow and the compact form's parts.
    static constexpr qreal arrowSize = 18;
    static constexpr qreal arrowPadding = 6;
    static constexpr qreal minPartSize = 30;
    static constexpr int copyIconSize = 16;

    explicit PromptCopySplitButton(QWidget* parent = nullptr);
    explicit PromptCopySplitButton(Form form, QWidget* parent = nullptr);
    ~PromptCopySplitButton() override;

    Form form() const { return m_form; }
    void setPromptTarget(PromptTarget target); // normalized by the caller
    PromptTarget promptTarget() const { return m_target; }
    void setTheme(const AppThemeData& theme);
    // The labelled form's "Copy": its style and the text scale it is measured with.
    void setLabelStyle(const AppTextStyle& style, qreal textScale);
    // The object name of the arrow, so that the menu it opens can be anchored to it.
    void setTargetMenuKey(const QString& key);

    // The part that copies to the remembered target, and the arrow.
    QWidget* primaryButton() const;
    QWidget* targetMenuButton() const;

    // The labelled form's size: the label with its padding, the divider and the arrow with its
    // padding; at least the arrow's 30 px high.
    static QSizeF labelledSize(const AppTextStyle& labelStyle, qreal textScale);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void copyRequested();
    void copyToTargetRequested(PromptTarget target); // a target chosen from the menu

private:
    void openTargetMenu();

    Form m_form;
    PromptTarget m_target = defaultPromptTarget;
    AppThemeData m_theme;
    AppTextStyle m_labelStyle;
    qreal m_textScale = 1;
    AppSplitButtonSurface* m_surface = nullptr;
    PromptCopyLabelButton* m_label = nullptr;
    QToolButton* m_copyIcon = nullptr;
    PromptTargetMenuButton* m_arrow = nullptr;
};

} // namespace vellora
