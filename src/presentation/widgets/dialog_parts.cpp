/*
 * Builds the standard pieces of a small dialog: a plain-text heading, a copyable heading-and-line
 * block, styled action buttons, a right-aligned action row and the padded outer column. Each
 * function returns a new widget or layout for the caller to place; the column is created on the
 * dialog, so it becomes the dialog's layout.
 */
#include "presentation/widgets/dialog_parts.h"

#include "presentation/theme/app_style_classes.h"
#include "presentation/widgets/dismissible_selection_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellora {

QLabel* dialogHeading(const QString& title, QWidget* parent)
{
    auto* heading = new QLabel(title, parent);
    // Plain text keeps a title that contains markup characters from being read as rich text.
    heading->setTextFormat(Qt::PlainText);
    setAppStyleClass(heading, AppStyleClass::textStyleProperty, "titleLarge");
    return heading;
}

QWidget* selectableDialogTexts(const QString& title, const QString& line, int lineWidth,
                               QWidget* parent)
{
    // Made without a parent: the selection area puts it into its own layout, which reparents it to
    // the area.
    auto* texts = new QWidget;
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(dialogHeading(title));
    auto* lineLabel = new QLabel(line);
    lineLabel->setTextFormat(Qt::PlainText);
    // With 0 or less the line keeps its natural width and does not wrap.
    if (lineWidth > 0) {
        lineLabel->setWordWrap(true);
        lineLabel->setFixedWidth(lineWidth);
    }
    column->addWidget(lineLabel);
    return new DismissibleSelectionArea(texts, parent);
}

QPushButton* dialogActionButton(const QString& label, const char* kind, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    setAppStyleClass(button, AppStyleClass::buttonProperty, kind);
    // Neither auto-default nor default, so Enter never presses this button.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QHBoxLayout* dialogActionRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    // The stretch before the buttons pushes them to the right end of the row.
    row->addStretch(1);
    for (QPushButton* button : buttons)
        row->addWidget(button);
    return row;
}

QVBoxLayout* dialogColumn(QWidget& dialog, int spacing)
{
    auto* column = new QVBoxLayout(&dialog);
    column->setContentsMargins(24, 20, 24, 18);
    column->setSpacing(spacing);
    return column;
}

} // namespace vellora
