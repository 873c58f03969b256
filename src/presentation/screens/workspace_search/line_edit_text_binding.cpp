/*
 * Keeps a QLineEdit and a TextEditingController in step both ways, and is parented to the line
 * edit so it is destroyed with it. Only textEdited, which fires on user edits, pushes text into
 * the controller. The controller's changed signal writes its text and cursor back into the line
 * edit. The m_applying guard stops a change coming from one side from being echoed back to it.
 */
#include "presentation/screens/workspace_search/line_edit_text_binding.h"

#include "core/utils/text_editing_controller.h"

#include <QLineEdit>

namespace vellora {

LineEditTextBinding::LineEditTextBinding(QLineEdit& lineEdit, TextEditingController& controller)
    : QObject(&lineEdit)
    , m_lineEdit(lineEdit)
    , m_controller(&controller)
{
    connect(&lineEdit, &QLineEdit::textEdited, this, &LineEditTextBinding::onEdited);
    connect(&controller, &TextEditingController::changed, this,
            &LineEditTextBinding::onControllerChanged);
    // Copies the controller's current text into the line edit so both sides start out equal.
    onControllerChanged();
}

void LineEditTextBinding::onEdited()
{
    // Because the controller is held through a QPointer, it reads as null once destroyed, and both
    // handlers then do nothing.
    if (m_applying || !m_controller)
        return;
    // The previous guard value is restored afterwards rather than reset to false, so a nested call
    // cannot clear an outer call's guard.
    const bool wasApplying = std::exchange(m_applying, true);
    const qsizetype cursor = m_lineEdit.cursorPosition();
    // The selection is collapsed to the cursor, with both its start and end set to the cursor
    // position.
    m_controller->setValue(m_lineEdit.text(), cursor, cursor);
    m_applying = wasApplying;
}

void LineEditTextBinding::onControllerChanged()
{
    // Equal text returns early, so the user's cursor is not moved by a change that leaves the text
    // as it was.
    if (m_applying || !m_controller || m_lineEdit.text() == m_controller->text())
        return;
    const bool wasApplying = std::exchange(m_applying, true);
    m_lineEdit.setText(m_controller->text());
    // The cursor goes to the controller's selection end; the rest of any selection is not carried
    // over.
    m_lineEdit.setCursorPosition(int(m_controller->selectionEnd()));
    m_applying = wasApplying;
}

} // namespace vellora
