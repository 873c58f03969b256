#include "infrastructure/storage/qt_backup_archive_picker.h"

#include <QFileDialog>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace vellora {

QtBackupArchivePicker::QtBackupArchivePicker(QWidget* parentWindow)
    : m_parentWindow(parentWindow)
{}

std::optional<QString>
QtBackupArchivePicker::pickArchive(const std::optional<QString>& initialDirectory)
{
    QPointer<QFileDialog> dialog = new QFileDialog(m_parentWindow);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(u"ZIP archives (*.zip)"_s);
    dialog->setLabelText(QFileDialog::Accept, u"Choose backup"_s);
    if (initialDirectory && !initialDirectory->isEmpty())
        dialog->setDirectory(*initialDirectory);

    const int answer = dialog->exec();
    // The parent window may have closed meanwhile and taken the dialog with it.
    if (dialog.isNull())
        return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    delete dialog.data();
    if (answer != QDialog::Accepted || chosen.isEmpty())
        return std::nullopt;
    return chosen.front();
}

} // namespace vellora
