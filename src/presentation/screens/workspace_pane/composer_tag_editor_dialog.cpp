#include "presentation/screens/workspace_pane/composer_tag_editor_dialog.h"

#include "core/logging/app_logger.h"
#include "core/utils/tag_editor_text_codec.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/widgets/context_menu_without_select_all.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellora {

namespace {

QPushButton* actionButton(const QString& label, const char* kind, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    setAppStyleClass(button, AppStyleClass::buttonProperty, kind);
    // Enter belongs to the dialog (it saves), never to the focused button.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

ComposerTagEditorDialog::ComposerTagEditorDialog(const QStringList& tagNames,
                                                 ComposerTagSaving saving, QWidget* parent)
    : QDialog(parent)
    , m_store(std::move(saving))
{
    setWindowTitle(title);
    setObjectName(QStringLiteral("composerTagEditorDialog"));

    auto* heading = new QLabel(title, this);
    heading->setTextFormat(Qt::PlainText);
    setAppStyleClass(heading, AppStyleClass::textStyleProperty, "titleLarge");

    m_field = new QLineEdit(TagEditorTextCodec::format(tagNames), this);
    m_field->setObjectName(QStringLiteral("composerTagEditorField"));
    m_field->setPlaceholderText(hint);
    m_field->setMinimumWidth(320);
    installContextMenuWithoutSelectAll(*m_field);

    m_cancel = actionButton(QStringLiteral("Cancel"), AppStyleClass::textButton, this);
    m_save = actionButton(QStringLiteral("Save"), AppStyleClass::filledButton, this);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &ComposerTagEditorDialog::save);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(m_cancel);
    actions->addWidget(m_save);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 18);
    column->setSpacing(16);
    column->addWidget(heading);
    column->addWidget(m_field);
    column->addLayout(actions);

    m_field->setFocus();
}

ComposerTagEditorDialog::~ComposerTagEditorDialog() = default;

void ComposerTagEditorDialog::save()
{
    if (m_saving)
        return;
    m_saving = true;
    try {
        if (m_store.replaceTags)
            m_store.replaceTags(TagEditorTextCodec::parse(m_field->text()));
    } catch (const std::exception& error) {
        // The dialog stays with the text as typed, so the user can try again.
        m_saving = false;
        AppLogger::instance().warning(QStringLiteral("composer tag save failed"),
                                      LogCategory::storage, {}, LogValue(error));
        if (m_store.showErrorToast)
            m_store.showErrorToast(QString::fromUtf8(error.what()));
        return;
    }
    accept();
}

void ComposerTagEditorDialog::keyPressEvent(QKeyEvent* event)
{
    // The field passes Enter on after its own submit; focused buttons do not take it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        save();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vellora
