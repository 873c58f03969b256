#pragma once

#include "core/prompt_target.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/theme/app_typography.h"

#include <QPointer>
#include <QSizeF>
#include <QWidget>

class QAbstractButton;

namespace vellora {

class AnchoredDropdownSurface;
class AppSplitButtonSurface;
class PromptCopyPartButton;

// A split button: the main part copies to the remembered target, the arrow opens the target
// menu. The labelled form (a prompt card's) shows "Copy" and the arrow in one outlined surface;
// the compact form (the composer's) a copy icon button and an arrow button.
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
    static inline const QString targetMenuToolTip = QStringLiteral("Choose prompt target");
    // The compact form's copy button.
    static inline const QString compactPrimaryKey = QStringLiteral("composerCopyPrimaryButton");
    // The labelled form's main part: padding around its label.
    static constexpr qreal labelHPadding = 10;
    static constexpr qreal labelVPadding = 6;
    static constexpr qreal dividerWidth = 1;
    // The arrow, with the padding of the labelled form around it.
    static constexpr int arrowSize = 18;
    static constexpr int arrowPadding = 6;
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
    // The object name of the arrow, so that a menu opened by a shortcut can be anchored to it.
    void setTargetMenuKey(const QString& key);

    // The part that copies to the remembered target, and the arrow.
    QAbstractButton* primaryButton() const { return m_primary; }
    QAbstractButton* targetMenuButton() const { return m_arrow; }
    bool isTargetMenuOpen() const { return !m_menu.isNull(); }
    // Closes an open target menu without a choice (the button now copies another prompt).
    void dismissTargetMenu();

    // The labelled form's size: the label with its padding, the divider and the arrow with its
    // padding; at least the arrow's box high.
    static QSizeF labelledSize(const AppTextStyle& labelStyle, qreal textScale);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void copyRequested();
    void copyToTargetRequested(PromptTarget target); // a target chosen from the menu

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildLabelled();
    void buildCompact();
    void applyTheme();
    void openTargetMenu();

    Form m_form;
    PromptTarget m_target = defaultPromptTarget;
    AppThemeData m_theme;
    bool m_hasTheme = false;
    AppTextStyle m_labelStyle;
    qreal m_textScale = 1;
    AppSplitButtonSurface* m_surface = nullptr;
    QAbstractButton* m_primary = nullptr;
    QAbstractButton* m_arrow = nullptr;
    QPointer<AnchoredDropdownSurface> m_menu;
};

} // namespace vellora
