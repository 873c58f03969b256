/*
 * Turns files from the system file picker, the photo picker and drag-and-drop into attachments by
 * sending each batch through runTracked. runTracked holds an activity count for the open prompt,
 * waits a frame, starts the editor's import future, and after it ends reports any failure and
 * releases the hold one frame later. Exceptions thrown by the pickers are mapped to messages by
 * pickFailureMessage, and import failures are mapped by reportFailure. Both work by rethrowing the
 * exception in flight, so each must be called from inside a catch block. Toasts and focus changes
 * happen only while the view is visible.
 */
#include "presentation/screens/workspace_pane/workspace_attachment_import.h"

#include "application/services/conversation_editor_service.h"
#include "core/logging/app_logger.h"
#include "core/utils/future_watch.h"
#include "infrastructure/media/attachment_import_activity.h"
#include "infrastructure/media/platform_photo_picker.h"
#include "infrastructure/storage/app_storage_exception.h"

#include <QTimer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

// Called inside a catch block: the message for the failure being handled.
QString pickFailureMessage(const QString& failed, const QString& unsupported,
                           const QString& attachFailed)
{
    // A bare throw rethrows the exception currently being handled. With none active, C++ calls
    // std::terminate.
    try {
        throw;
    } catch (const PhotoPickerUnsupportedError&) {
        return unsupported;
    } catch (const AttachmentPickerUnavailableError&) {
        return failed;
    } catch (...) {
        return attachFailed;
    }
}

} // namespace

WorkspaceAttachmentImport::WorkspaceAttachmentImport(WorkspaceAttachmentImportDeps deps,
                                                     QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
{}

void WorkspaceAttachmentImport::importPickedFiles(bool restoreFocus)
{
    // The message set is captured by value, so the asynchronous callback still has it after this
    // call returns.
    const Messages messages{filePickerFailed, filePickerUnsupported, filesAttachFailed};
    try {
        // The guard makes the callback do nothing if this object was deleted before the picker
        // answered. Focus is given back before the attach starts.
        m_deps.filePicker.pickFiles(&m_deps.view, [guard = QPointer(this), restoreFocus, messages](
                                                      const QList<PickedAttachmentFile>& files) {
            if (!guard)
                return;
            guard->restoreFocusIf(restoreFocus);
            guard->attachPicked(files, u"file_picker"_s, messages);
        });
    } catch (...) {
        restoreFocusIf(restoreFocus);
        showError(pickFailureMessage(messages.pickerFailed, messages.pickerUnsupported,
                                     messages.attachFailed));
    }
}

void WorkspaceAttachmentImport::importPickedPhoto(bool restoreFocus)
{
    const Messages messages{photoPickerFailed, photoPickerUnsupported, photoAttachFailed};
    QList<PickedAttachmentFile> photos;
    try {
        // The photo picker returns its path directly, so a photo import has exactly one file.
        photos.append({.path = PlatformPhotoPicker::pickPhoto()});
    } catch (...) {
        restoreFocusIf(restoreFocus);
        showError(pickFailureMessage(messages.pickerFailed, messages.pickerUnsupported,
                                     messages.attachFailed));
        return;
    }
    restoreFocusIf(restoreFocus);
    attachPicked(photos, u"photo_picker"_s, messages);
}

void WorkspaceAttachmentImport::importDroppedPaths(const QStringList& paths)
{
    QStringList kept;
    // Empty paths are skipped. A drop that leaves no paths does nothing and shows no toast.
    for (const QString& path : paths) {
        if (!path.isEmpty())
            kept.append(path);
    }
    if (kept.isEmpty())
        return;
    // The count is the number of kept paths. The dialog is ensured before the frame wait, outside
    // the action.
    runTracked(
        int(kept.size()), true, [this, kept] { return m_deps.editor.attachPaths(kept); },
        droppedAttachFailed);
}

void WorkspaceAttachmentImport::attachPicked(const QList<PickedAttachmentFile>& files,
                                             const QString& sourceType, const Messages& messages)
{
    // An empty pick returns quietly with no toast.
    if (files.isEmpty())
        return;
    runTracked(
        1, false,
        [this, files, sourceType] {
            m_deps.editor.ensureActiveDialogExistsForAttachmentImport();
            QList<AttachmentImportSource> sources;
            for (const PickedAttachmentFile& file : files)
                sources.append(attachmentImportSourceForFile(file, sourceType));
            return m_deps.editor.attachSources(sources);
        },
        messages.attachFailed);
}

void WorkspaceAttachmentImport::runTracked(int count, bool ensureDialogFirst,
                                           std::function<QFuture<void>()> action,
                                           const QString& failureMessage)
{
    // `held` keeps the spinner up until the files are in, and a frame longer.
    const auto run = [this, action = std::move(action),
                      failureMessage](const std::shared_ptr<const void>& held) {
        whenFinished(this, startedFuture<void>(action),
                     [this, failureMessage, held](const QFuture<void>& imported) {
                         try {
                             QFuture<void>(imported).waitForFinished(); // rethrows its failure
                         } catch (...) {
                             reportFailure(failureMessage);
                         }
                         // The lambda does nothing. Capturing held is what keeps the spinner up
                         // one frame after the import ends.
                         afterFrame([held] {});
                     });
    };
    const std::optional<EditorContext>& context = m_deps.editor.editorContext();
    const QString dialogId = context ? context->dialogId : QString();
    // With no prompt id or a count below 1, the action starts at once with no hold and no frame
    // wait, so no spinner shows.
    if (dialogId.isEmpty() || count < 1) {
        run(nullptr);
        return;
    }
    // The hold starts before the dialog is ensured, so the spinner covers that step too.
    std::shared_ptr<const void> held = m_deps.activity.hold(dialogId, count);
    if (ensureDialogFirst) {
        try {
            m_deps.editor.ensureActiveDialogExistsForAttachmentImport();
        } catch (...) {
            reportFailure(failureMessage);
            // Returning drops held, so the count falls again and nothing is imported.
            return;
        }
    }
    // Starting one frame later lets the spinner paint before the copy begins.
    afterFrame([run, held] { run(held); });
}

void WorkspaceAttachmentImport::reportFailure(const QString& failureMessage)
{
    try {
        throw;
    } catch (const AppStorageException& error) {
        AppLogger::instance().error(u"attachment import failed"_s, LogCategory::storage, {},
                                    error.message());
        showError(failureMessage + u'\n' + error.message());
    } catch (const std::exception& error) {
        AppLogger::instance().error(u"attachment import failed"_s, LogCategory::storage, {},
                                    QString::fromUtf8(error.what()));
        showError(failureMessage);
    } catch (...) {
        showError(failureMessage);
    }
}

void WorkspaceAttachmentImport::afterFrame(std::function<void()> step)
{
    // A hidden view has no frame to wait for, so step runs now, inside this call.
    if (m_deps.view.isVisible())
        QTimer::singleShot(0, this, std::move(step));
    else
        step();
}

void WorkspaceAttachmentImport::showError(const QString& message) const
{
    // A message is dropped while the view is hidden or when no error callback is set.
    if (m_deps.view.isVisible() && m_deps.showError)
        m_deps.showError(message);
}

void WorkspaceAttachmentImport::restoreFocusIf(bool restoreFocus) const
{
    // Focus goes back only when the caller asked for it, the view is shown and a callback exists.
    if (restoreFocus && m_deps.view.isVisible() && m_deps.restoreComposerFocus)
        m_deps.restoreComposerFocus();
}

} // namespace vellora

#include "moc_workspace_attachment_import.cpp"
