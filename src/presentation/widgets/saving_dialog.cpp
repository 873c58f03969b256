/*
 * A base for save dialogs. The constructor lays out the heading and buttons, and setField slots
 * the subclass's field between them and filters its keys. Every path ends in save: the Save
 * button, Enter in the field and Enter reaching the dialog. Save checks readyToSave, calls submit
 * and accepts; on an exception it logs, shows the toast and stays open.
 */
#include "presentation/widgets/saving_dialog.h"

#include "core/logging/app_logger.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/widgets/dialog_parts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellora {

SavingDialog::SavingDialog(const QString& title, ErrorToast showErrorToast, QWidget* parent)
    : QDialog(parent)
    , m_showErrorToast(std::move(showErrorToast))
{
    setWindowTitle(title);

    auto* heading = dialogHeading(title, this);

    // Enter belongs to the dialog (it saves), never to the focused button.
    m_cancel = dialogActionButton(QStringLiteral("Cancel"), AppStyleClass::textButton, this);
    m_save = dialogActionButton(QStringLiteral("Save"), AppStyleClass::filledButton, this);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &SavingDialog::save);

    m_column = dialogColumn(*this, 16);
    m_column->addWidget(heading);
    m_column->addLayout(dialogActionRow({m_cancel, m_save}));
}

SavingDialog::~SavingDialog() = default;

void SavingDialog::setField(QWidget* field)
{
    m_field = field;
    // Index 1 is just after the heading, before the action row.
    m_column->insertWidget(1, field);
    field->installEventFilter(this);
    field->setFocus();
}

void SavingDialog::save()
{
    if (m_saving || !readyToSave())
        return;
    // Set before submit, so a save reached again while it runs returns at once; after a success it
    // stays set and the closed dialog ignores further saves.
    m_saving = true;
    try {
        submit();
    } catch (const std::exception& error) {
        // The dialog stays with the text as typed, so the user can try again.
        m_saving = false;
        AppLogger::instance().warning(QStringLiteral("dialog save failed"), LogCategory::storage,
                                      {{QStringLiteral("dialog"), windowTitle()}}, LogValue(error));
        // Without a toast callback the failure is only logged.
        if (m_showErrorToast)
            m_showErrorToast(QString::fromUtf8(error.what()));
        return;
    }
    accept();
}

bool SavingDialog::isSaveKey(const QKeyEvent& event) const
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

bool SavingDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress &&
        isSaveKey(static_cast<const QKeyEvent&>(*event))) {
        save();
        // Consumed, so a multi-line field inserts no line break.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void SavingDialog::keyPressEvent(QKeyEvent* event)
{
    // Keys the focused button or field passed on.
    if (isSaveKey(*event)) {
        // Accepted so the key goes no further up the parents.
        event->accept();
        save();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vellora
