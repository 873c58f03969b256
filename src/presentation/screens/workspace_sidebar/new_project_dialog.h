#pragma once

#include <QDialog>
#include <QFuture>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vellora {

class RequiredTextField;

// "New project": one name field. Create (its button, Enter in the field, Control or Meta+Enter
// anywhere in the dialog) hands the trimmed name to `onCreate` and closes the dialog once that
// has completed. A blank name never reaches it: "Project name is required" shows, and from
// then on whenever the field is blank. A create while one runs is ignored; one that fails is
// logged and shown through `showErrorToast` with its message, and the dialog stays open.
class NewProjectDialog final : public QDialog
{
    Q_OBJECT

public:
    // Creates the project and selects it; completes (or fails) when done.
    using CreateProject = std::function<QFuture<void>(const QString& name)>;
    using ErrorToast = std::function<void(const QString& message)>;

    static constexpr int contentWidth = 360;

    NewProjectDialog(CreateProject onCreate, ErrorToast showErrorToast, QWidget* parent = nullptr);
    ~NewProjectDialog() override;

    QLineEdit* nameField() const;
    // The field's error text; hidden while there is none.
    QLabel* errorText() const;
    QPushButton* createButton() const { return m_create; }
    QPushButton* cancelButton() const { return m_cancel; }
    bool isCreating() const { return m_creating; }

    void createProject();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void finishCreating(QFuture<void> done);
    void reportFailure(const QString& message);

    CreateProject m_onCreate;
    ErrorToast m_showErrorToast;
    RequiredTextField* m_name = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_create = nullptr;
    bool m_creating = false;
};

// Opens the dialog inside `context`'s window; it goes once closed.
NewProjectDialog* showNewProjectDialog(QWidget& context, NewProjectDialog::CreateProject onCreate,
                                       NewProjectDialog::ErrorToast showErrorToast);

} // namespace vellora
