/*
 * Turns picked files into import sources and opens the Qt file dialog for choosing them. Only one
 * dialog is open at a time: `m_dialog` tracks it through a QPointer, and the dialog deletes itself
 * on close. Its `finished` signal hands the chosen paths to `done`.
 */
#include "presentation/screens/workspace_pane/attachment_file_picker.h"

#include <QFileDialog>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vellora {

AttachmentImportSource attachmentImportSourceForFile(const PickedAttachmentFile& file,
                                                     const QString& sourceType)
{
    AttachmentImportSource source;
    // Keeps what follows the last backslash; with none, the index is -1 and the whole name stays.
    // "C:\docs\a.pdf" gives "a.pdf".
    const QString ownName = file.name.mid(file.name.lastIndexOf(u'\\') + 1);
    if (!ownName.isEmpty()) {
        source.fileName = ownName;
    } else {
        // Cuts after whichever separator comes last, so "/home/u/x.png" gives "x.png".
        const qsizetype cut = std::max(file.path.lastIndexOf(u'/'), file.path.lastIndexOf(u'\\'));
        source.fileName = file.path.mid(cut + 1);
    }
    if (file.path.isEmpty())
        source.bytes = file.bytes;
    else
        source.sourcePath = file.path;
    source.mimeType = file.mimeType;
    source.sourceType = sourceType;
    return source;
}

QtAttachmentFilePicker::~QtAttachmentFilePicker()
{
    // A dialog already closed has deleted itself, leaving the pointer null and this delete doing
    // nothing.
    delete m_dialog.data();
}

void QtAttachmentFilePicker::pickFiles(QWidget* parent, Done done)
{
    // A second request while the dialog is open only brings it forward.
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    auto* dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, u"Attach"_s);
    m_dialog = dialog;
    // One answer per dialog: accepting also finishes it, so the files are taken from finished.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
        QList<PickedAttachmentFile> files;
        if (result == QDialog::Accepted) {
            for (const QString& path : dialog->selectedFiles())
                files.append({.path = path, .name = QFileInfo(path).fileName()});
        }
        done(files);
    });
    // `open()` shows the dialog window-modal and returns at once; the answer comes later through
    // `finished`.
    dialog->open();
}

} // namespace vellora
