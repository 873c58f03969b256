#include "infrastructure/storage/qt_app_storage_manager.h"

#include "infrastructure/storage/app_storage_exception.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace vellora {

QtAppStorageManager::QtAppStorageManager(QWidget* parentWindow)
    : m_parentWindow(parentWindow)
{}

std::optional<QString>
QtAppStorageManager::pickRootDirectory(const QString& title,
                                       const std::optional<QString>& initialDirectory)
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        throw AppStorageException(u"Directory selection is not available on this platform."_s);

    QPointer<QFileDialog> dialog = new QFileDialog(m_parentWindow);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowTitle(title);
    dialog->setLabelText(QFileDialog::Accept, title);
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
