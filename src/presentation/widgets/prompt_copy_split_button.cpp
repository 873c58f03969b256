#include "presentation/widgets/prompt_copy_split_button.h"

#include <QToolButton>

namespace vellora {

class PromptCopyLabelButton final : public QWidget
{};
class PromptTargetMenuButton final : public QWidget
{};

PromptCopySplitButton::PromptCopySplitButton(QWidget* parent)
    : PromptCopySplitButton(Form::labelled, parent)
{}

PromptCopySplitButton::PromptCopySplitButton(Form form, QWidget* parent)
    : QWidget(parent)
    , m_form(form)
{}

PromptCopySplitButton::~PromptCopySplitButton() = default;

void PromptCopySplitButton::setPromptTarget(PromptTarget target)
{
    m_target = target;
}

void PromptCopySplitButton::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
}

void PromptCopySplitButton::setLabelStyle(const AppTextStyle& style, qreal textScale)
{
    m_labelStyle = style;
    m_textScale = textScale;
}

void PromptCopySplitButton::setTargetMenuKey(const QString&) {}

QWidget* PromptCopySplitButton::primaryButton() const
{
    return nullptr;
}

QWidget* PromptCopySplitButton::targetMenuButton() const
{
    return nullptr;
}

QSizeF PromptCopySplitButton::labelledSize(const AppTextStyle&, qreal)
{
    return {};
}

QSize PromptCopySplitButton::sizeHint() const
{
    return {};
}

void PromptCopySplitButton::openTargetMenu() {}

} // namespace vellora

#include "moc_prompt_copy_split_button.cpp"
