#pragma once

#include <QObject>
#include <QPointer>

class QLineEdit;

namespace vellora {

class TextEditingController;

// Keeps a line edit and a text controller in step both ways: the user's edits go to the
// controller, the controller's changes (a clear, a restore) to the line edit, and neither echoes
// back the change that came from the other. Lives as long as the line edit.
class LineEditTextBinding final : public QObject
{
    Q_OBJECT

public:
    LineEditTextBinding(QLineEdit& lineEdit, TextEditingController& controller);

private:
    void onEdited();
    void onControllerChanged();

    QLineEdit& m_lineEdit;
    QPointer<TextEditingController> m_controller;
    bool m_applying = false;
};

} // namespace vellora
