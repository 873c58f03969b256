/*
 * Builds the rename dialog: one line edit prefilled with the current title is handed to
 * SavingDialog through setField. When a save reaches submit, the field's text goes to the rename
 * callback untrimmed.
 */
#include "presentation/screens/workspace_pane/rename_conversation_dialog.h"

#include "presentation/widgets/context_menu_without_select_all.h"

#include <QLineEdit>

namespace vellora {

RenameConversationDialog::RenameConversationDialog(const QString& initialTitle, Rename rename,
                                                   ErrorToast showErrorToast, QWidget* parent)
    : SavingDialog(title, std::move(showErrorToast), parent)
    , m_rename(std::move(rename))
{
    setObjectName(QStringLiteral("renameConversationDialog"));
    m_field = new QLineEdit(initialTitle, this);
    m_field->setObjectName(QStringLiteral("renameConversationField"));
    m_field->setPlaceholderText(hint);
    m_field->setMinimumWidth(360);
    installContextMenuWithoutSelectAll(*m_field);
    setField(m_field);
}

RenameConversationDialog::~RenameConversationDialog() = default;

void RenameConversationDialog::submit()
{
    // An empty rename callback makes a save do nothing, and no error reaches the toast.
    if (m_rename)
        m_rename(m_field->text());
}

} // namespace vellora
