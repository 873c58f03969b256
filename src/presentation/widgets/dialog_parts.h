#pragma once

#include <QString>

#include <initializer_list>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace vellora {

// The heading of a small dialog: its title as plain text in the title style.
QLabel* dialogHeading(const QString& title, QWidget* parent = nullptr);
// The heading with one line of plain text under it (wrapped at `lineWidth`, or as wide as it
// is with 0), in a selection area so that the texts can be copied.
QWidget* selectableDialogTexts(const QString& title, const QString& line, int lineWidth,
                               QWidget* parent);
// A button of a dialog's action row in the given style (AppStyleClass::textButton or
// filledButton). Enter belongs to the dialog, never to the focused button.
QPushButton* dialogActionButton(const QString& label, const char* kind, QWidget* parent = nullptr);
// The buttons at the end of the dialog's last row, in the given order.
QHBoxLayout* dialogActionRow(std::initializer_list<QPushButton*> buttons);
// The dialog's one column, inside the margins every small dialog keeps.
QVBoxLayout* dialogColumn(QWidget& dialog, int spacing);

} // namespace vellora
