#pragma once

#include <QDialog>
#include <QFuture>

#include <optional>

class QLineEdit;
class QPushButton;

namespace vellora {

// What the new-task dialog hands back: the title exactly as typed (the flow trims it) and a
// priority from 1 to 5.
struct NewTaskDialogResult
{
    QString title;
    int priority = 3;

    bool operator==(const NewTaskDialogResult&) const = default;
};

// "Task title": a title field with the focus, and a priority field that holds one digit from 1
// to 5 or nothing, starting at "3". Confirm (its button, Enter anywhere in the dialog) closes it
// with the result, once; an emptied priority becomes "3" again when the field loses the focus
// and on confirm. Cancel and every other way of closing hand back none.
class NewTaskDialog final : public QDialog
{
    Q_OBJECT

public:
    static constexpr int contentWidth = 320;

    explicit NewTaskDialog(QWidget* parent = nullptr);
    ~NewTaskDialog() override;

    QLineEdit* titleField() const { return m_title; }
    QLineEdit* priorityField() const { return m_priority; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

    void confirm();

signals:
    // Once, when the dialog closes: the result, or none.
    void answered(const std::optional<vellora::NewTaskDialogResult>& result);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void restoreDefaultPriorityIfNeeded();

    QLineEdit* m_title = nullptr;
    QLineEdit* m_priority = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_confirm = nullptr;
    std::optional<NewTaskDialogResult> m_result;
};

// Opens the dialog inside `context`'s window; completes when it closes.
QFuture<std::optional<NewTaskDialogResult>> showNewTaskDialog(QWidget& context);

} // namespace vellora
