#pragma once

#include <QFuture>
#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace vellora {

// One button of a choice dialog: its label, its look (AppStyleClass::textButton, filledButton,
// or "" for the outlined one) and its object name (may be empty).
struct ChoiceDialogButton
{
    QString label;
    const char* kind = "";
    QString objectName{};
};

// What a choice dialog says: its object name (also its accessible name's key), the title and
// the plain-text body (paragraphs apart by blank lines), and its buttons in their row order.
struct ChoiceDialogContent
{
    QString objectName;
    QString title;
    QString body;
    std::vector<ChoiceDialogButton> buttons;
};

// Shows a small dialog inside `context`'s window and answers with the index of the pressed
// button; closing it any other way (Escape, a press beside it) answers none.
QFuture<std::optional<int>> showChoiceDialog(QWidget& context, const ChoiceDialogContent& content);

} // namespace vellora
