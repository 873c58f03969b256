#pragma once

#include <QDialog>

#include <functional>

class QKeyEvent;
class QPushButton;
class QVBoxLayout;

namespace vellora {

// A small modal editing dialog: a heading, the subclass's field, and "Cancel" and "Save".
// Save, and the save keys (`isSaveKey`) in the dialog, store the field through `submit` and
// close the dialog, unless `readyToSave` refuses the fields. A save runs once: a key or click that
// arrives while it runs does nothing. A save that throws shows the failure's message, keeps the
// dialog and the text as typed, and lets the user save again.
class SavingDialog : public QDialog
{
    Q_OBJECT

public:
    using ErrorToast = std::function<void(const QString& message)>;

    ~SavingDialog() override;

    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    bool isSaving() const { return m_saving; }

    void save();

protected:
    SavingDialog(const QString& title, ErrorToast showErrorToast, QWidget* parent);

    // Puts the dialog's field between the heading and the buttons; the dialog watches its
    // keys, since a multi-line field keeps Enter for itself.
    void setField(QWidget* field);
    // Stores the field; throws (a std::exception whose message a person may read) when it
    // cannot.
    virtual void submit() = 0;
    // Whether the fields may be stored now; a dialog that refuses them shows why and stays.
    // Asked before every save, never while one runs.
    virtual bool readyToSave() { return true; }
    // Default: Enter or keypad Enter, whatever the modifiers.
    virtual bool isSaveKey(const QKeyEvent& event) const;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ErrorToast m_showErrorToast;
    QVBoxLayout* m_column = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    QWidget* m_field = nullptr;
    bool m_saving = false;
};

} // namespace vellora
