/*
 * Puts a title and a description, both PaintedText, in a column inside a push button, coloured
 * according to whether the choice is emphasised. Both size hints are taken from the button's
 * layout, so the layout's margins, strut and texts decide the button's size.
 */
#include "presentation/screens/workspace_screen/sync_repair_choice_button.h"

#include "presentation/theme/app_style_classes.h"
#include "presentation/widgets/painted_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vellora {

namespace {

constexpr int choiceInset = 14;
constexpr int titleDescriptionGap = 3;
constexpr double emphasisedDescriptionOpacity = 0.82;

PaintedText* choiceText(const QString& text, const AppTextStyle& style, QWidget* parent)
{
    auto* painted = new PaintedText(parent);
    painted->setText(text);
    painted->setTextStyle(style);
    // The button takes the press, and it is the button a screen reader names.
    painted->setSelectable(false);
    // Mouse events pass through the texts to the button beneath them.
    painted->setAttribute(Qt::WA_TransparentForMouseEvents);
    return painted;
}

} // namespace

SyncRepairChoiceButton::SyncRepairChoiceButton(const SyncRepairChoice& choice,
                                               const AppThemeData& theme, QWidget* parent)
    : QPushButton(parent)
    , m_action(choice.action)
{
    setObjectName(choice.key);
    setAccessibleName(choice.title);
    setAccessibleDescription(choice.description);
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    if (choice.emphasised)
        setAppStyleClass(this, AppStyleClass::buttonProperty, AppStyleClass::filledButton);

    const MaterialColorScheme& scheme = theme.colorScheme;
    AppTextStyle titleStyle = theme.textTheme.labelLarge;
    titleStyle.weight = 700;
    AppTextStyle descriptionStyle = theme.textTheme.bodySmall;
    descriptionStyle.height = 1.25;
    if (choice.emphasised) {
        titleStyle.color = scheme.onPrimary;
        QColor faded = QColor::fromRgba(scheme.onPrimary);
        // The description keeps 82% of the title colour's alpha, so a fully opaque onPrimary
        // becomes 0.82.
        faded.setAlphaF(faded.alphaF() * emphasisedDescriptionOpacity);
        descriptionStyle.color = faded.rgba();
    } else {
        titleStyle.color = scheme.primary;
        descriptionStyle.color =
            scheme.onSurfaceVariant ? scheme.onSurfaceVariant : scheme.onSurface;
    }
    m_title = choiceText(choice.title, titleStyle, this);
    m_description = choiceText(choice.description, descriptionStyle, this);

    // The strut keeps the minimum height in the layout itself: the layout around the button
    // asks the button's layout, not the button, for its height at a width.
    auto* frame = new QHBoxLayout(this);
    frame->setContentsMargins(choiceInset, choiceInset, choiceInset, choiceInset);
    // 68 minus two 14 px insets is a 40 px strut, so with the margins the button is never under 68
    // px tall.
    frame->addStrut(minimumChoiceHeight - 2 * choiceInset);
    auto* column = new QVBoxLayout;
    column->setSpacing(titleDescriptionGap);
    column->addWidget(m_title);
    column->addWidget(m_description);
    // When the strut makes the column taller than the texts, the texts stay at the top.
    column->addStretch(1);
    frame->addLayout(column, 1);
    // Expanding horizontally lets each choice fill the dialog's width.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize SyncRepairChoiceButton::sizeHint() const
{
    // totalSizeHint includes the layout's margins.
    return layout()->totalSizeHint();
}

QSize SyncRepairChoiceButton::minimumSizeHint() const
{
    return layout()->totalMinimumSize();
}

} // namespace vellora
