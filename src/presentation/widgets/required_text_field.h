#pragma once

#include "presentation/widgets/required_trimmed_text_validator.h"

#include <QWidget>

class QKeyEvent;
class QLabel;
class QLineEdit;

namespace vellora {

// A one-line field that must not be blank, with its error text under it. The error shows only
// once the owner was refused a blank text (`showErrors`), and from then on follows every change
// of the text. Enter in the field, whatever the modifiers, asks to submit.
class RequiredTextField final : public QWidget
{
    Q_OBJECT

public:
    RequiredTextField(const QString& requiredMessage, const QString& fieldKey,
                      const QString& errorKey, QWidget* parent = nullptr);
    ~RequiredTextField() override;

    QLineEdit* field() const { return m_field; }
    // The error text; hidden while there is none.
    QLabel* errorText() const { return m_error; }

    // Marks a blank text from now on and gives the field the focus.
    void showErrors();
    // Marks nothing again until the next `showErrors`.
    void hideErrors();

signals:
    void submitRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    RequiredTrimmedTextValidator m_validator;
    QLineEdit* m_field = nullptr;
    QLabel* m_error = nullptr;
    bool m_showErrors = false;
};

// Enter or keypad Enter.
bool isDialogEnterKey(const QKeyEvent& event);
// Enter or keypad Enter with Control or Meta held: how a dialog submits from anywhere.
bool isDialogCommandEnterKey(const QKeyEvent& event);

} // namespace vellora
