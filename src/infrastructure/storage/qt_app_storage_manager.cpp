/*
 * Lets the user pick a library root folder with a Qt folder dialog. It builds a directories-only
 * QFileDialog titled by the caller, places it over the window `m_dialogParent` yields at the
 * moment of asking, and hands it to openForOneAnswer, whose future carries the chosen path or
 * none.
 */
#include "infrastructure/storage/qt_app_storage_manager.h"

#include "infrastructure/storage/app_storage_exception.h"
#include "infrastructure/storage/file_dialog_answer.h"

#include <QApplication>
#include <QFileDialog>

#include <utility>

using namespace Qt::StringLiterals;

namespace vellora {

QtAppStorageManager::QtAppStorageManager(std::function<QWidget*()> dialogParent)
    : m_dialogParent(std::move(dialogParent))
{}

QFuture<std::optional<QString>>
QtAppStorageManager::pickRootDirectory(const QString& title,
                                       const std::optional<QString>& initialDirectory)
{
    // QFileDialog is a widget and needs a QApplication; under a plain QCoreApplication or
    // QGuiApplication this throws before any widget is made.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        throw AppStorageException(u"Directory selection is not available on this platform."_s);

    // The parent function is called on every request, so the dialog sits over whichever window is
    // current then; an empty function gives no parent.
    auto* dialog = new QFileDialog(m_dialogParent ? m_dialogParent() : nullptr);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowTitle(title);
    // The accept button repeats the title, so it names the action being chosen for.
    dialog->setLabelText(QFileDialog::Accept, title);
    // An empty initial directory is treated like none, leaving the dialog's own default folder.
    if (initialDirectory && !initialDirectory->isEmpty())
        dialog->setDirectory(*initialDirectory);
    return openForOneAnswer(dialog);
}

} // namespace vellora
