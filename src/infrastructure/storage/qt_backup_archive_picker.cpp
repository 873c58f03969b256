/*
 * Lets the user pick one existing ZIP backup file with a QFileDialog. It is placed over the window
 * `m_dialogParent` yields when asked, and is answered through openForOneAnswer's future with the
 * path or none.
 */
#include "infrastructure/storage/qt_backup_archive_picker.h"

#include "infrastructure/storage/file_dialog_answer.h"

#include <QFileDialog>

#include <utility>

using namespace Qt::StringLiterals;

namespace vellora {

QtBackupArchivePicker::QtBackupArchivePicker(std::function<QWidget*()> dialogParent)
    : m_dialogParent(std::move(dialogParent))
{}

QFuture<std::optional<QString>>
QtBackupArchivePicker::pickArchive(const std::optional<QString>& initialDirectory)
{
    auto* dialog = new QFileDialog(m_dialogParent ? m_dialogParent() : nullptr);
    // ExistingFile only accepts a file that already exists, so a typed new name cannot be
    // returned.
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(u"ZIP archives (*.zip)"_s);
    dialog->setLabelText(QFileDialog::Accept, u"Choose backup"_s);
    // An empty initial directory is ignored like a missing one.
    if (initialDirectory && !initialDirectory->isEmpty())
        dialog->setDirectory(*initialDirectory);
    return openForOneAnswer(dialog);
}

} // namespace vellora
