#include "presentation/screens/workspace_pane/workspace_attachment_import.h"

#include "application/services/conversation_editor_service.h"
#include "core/logging/app_logger.h"
#include "infrastructure/media/attachment_import_activity.h"
#include "infrastructure/media/platform_photo_picker.h"

#include <QTimer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

// Called inside a catch block: the message for the failure being handled.
QString pickFailureMessage(const QString& failed, const QString& unsupported,
                           const QString& attachFailed)
{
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
    const Messages messages{filePickerFailed, filePickerUnsupported, filesAttachFailed};
    try {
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
    for (const QString& path : paths) {
        if (!path.isEmpty())
            kept.append(path);
    }
    if (kept.isEmpty())
        return;
    runTracked(
        int(kept.size()), true, [this, kept] { m_deps.editor.attachPaths(kept); },
        droppedAttachFailed);
}

void WorkspaceAttachmentImport::attachPicked(const QList<PickedAttachmentFile>& files,
                                             const QString& sourceType, const Messages& messages)
{
    if (files.isEmpty())
        return;
    runTracked(
        1, false,
        [this, files, sourceType] {
            m_deps.editor.ensureActiveDialogExistsForAttachmentImport();
            QList<AttachmentImportSource> sources;
            for (const PickedAttachmentFile& file : files)
                sources.append(attachmentImportSourceForFile(file, sourceType));
            m_deps.editor.attachSources(sources);
        },
        messages.attachFailed);
}

void WorkspaceAttachmentImport::runTracked(int count, bool ensureDialogFirst,
                                           std::function<void()> action,
                                           const QString& failureMessage)
{
    const auto run = [this, action = std::move(action), failureMessage] {
        try {
            action();
        } catch (const std::exception& error) {
            AppLogger::instance().error(u"attachment import failed"_s, LogCategory::storage, {},
                                        QString::fromUtf8(error.what()));
            showError(failureMessage);
        }
    };
    const std::optional<EditorContext>& context = m_deps.editor.editorContext();
    const QString dialogId = context ? context->dialogId : QString();
    if (dialogId.isEmpty() || count < 1) {
        run();
        return;
    }
    std::shared_ptr<const void> held = m_deps.activity.hold(dialogId, count);
    if (ensureDialogFirst) {
        try {
            m_deps.editor.ensureActiveDialogExistsForAttachmentImport();
        } catch (const std::exception& error) {
            AppLogger::instance().error(u"attachment import failed"_s, LogCategory::storage, {},
                                        QString::fromUtf8(error.what()));
            showError(failureMessage);
            return;
        }
    }
    // The count stays up for a frame on either side of the work, so the spinner shows.
    afterFrame([this, run, held] {
        run();
        afterFrame([held] {});
    });
}

void WorkspaceAttachmentImport::afterFrame(std::function<void()> step)
{
    if (m_deps.view.isVisible())
        QTimer::singleShot(0, this, std::move(step));
    else
        step();
}

void WorkspaceAttachmentImport::showError(const QString& message) const
{
    if (m_deps.view.isVisible() && m_deps.showError)
        m_deps.showError(message);
}

void WorkspaceAttachmentImport::restoreFocusIf(bool restoreFocus) const
{
    if (restoreFocus && m_deps.view.isVisible() && m_deps.restoreComposerFocus)
        m_deps.restoreComposerFocus();
}

} // namespace vellora

#include "moc_workspace_attachment_import.cpp"
