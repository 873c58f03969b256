/*
 * Edits the open prompt's tags as one line of text. The field starts with the tags formatted by
 * TagEditorTextCodec. On submit, the field's text is parsed back into names and passed to
 * replaceTags. The error toast callback goes to the SavingDialog base.
 */
#include "presentation/screens/workspace_pane/composer_tag_editor_dialog.h"

#include "core/utils/tag_editor_text_codec.h"
#include "presentation/widgets/context_menu_without_select_all.h"

#include <QLineEdit>

namespace vellora {

ComposerTagEditorDialog::ComposerTagEditorDialog(const QStringList& tagNames,
                                                 ComposerTagSaving saving, QWidget* parent)
    : SavingDialog(title, std::move(saving.showErrorToast), parent)
    , m_replaceTags(std::move(saving.replaceTags))
{
    setObjectName(QStringLiteral("composerTagEditorDialog"));
    m_field = new QLineEdit(TagEditorTextCodec::format(tagNames), this);
    m_field->setObjectName(QStringLiteral("composerTagEditorField"));
    m_field->setPlaceholderText(hint);
    m_field->setMinimumWidth(320);
    installContextMenuWithoutSelectAll(*m_field);
    setField(m_field);
}

ComposerTagEditorDialog::~ComposerTagEditorDialog() = default;

void ComposerTagEditorDialog::submit()
{
    // Without a replaceTags callback, submit stores nothing.
    if (m_replaceTags)
        m_replaceTags(TagEditorTextCodec::parse(m_field->text()));
}

} // namespace vellora
