#pragma once

#include "presentation/screens/workspace_pane/attachment_file_picker.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace vellora {

class AttachmentImportActivity;
class ConversationEditorService;

// What the imports of one pane work with.
struct WorkspaceAttachmentImportDeps
{
    ConversationEditorService& editor;
    AttachmentImportActivity& activity;
    AttachmentFilePicker& filePicker;
    // The view the imports belong to: the pickers' parent; messages and frame waits only while
    // it is shown.
    QWidget& view;
    // An error toast.
    std::function<void(const QString& message)> showError;
    // Gives the keyboard focus back to the composer's text field.
    std::function<void()> restoreComposerFocus;
};

// Turns picked and dropped files into attachments of the prompt open in the composer. The files
// are copied off the UI thread; while an import runs for a prompt with an id, the activity counts
// it so the composer and the prompt's card show a spinner, and each file shows on the card once
// it is in. No import lets a failure escape: each ends in one error toast, whose second line
// names the file that could not be attached.
class WorkspaceAttachmentImport final : public QObject
{
    Q_OBJECT

public:
    static inline const QString filePickerFailed =
        QStringLiteral("Could not open the system file picker.");
    static inline const QString filePickerUnsupported =
        QStringLiteral("Could not open the system file picker on this platform.");
    static inline const QString filesAttachFailed =
        QStringLiteral("Could not attach the selected files.");
    static inline const QString photoPickerFailed =
        QStringLiteral("Could not open the system photo picker.");
    static inline const QString photoPickerUnsupported =
        QStringLiteral("Could not open the system photo picker on this platform.");
    static inline const QString photoAttachFailed =
        QStringLiteral("Could not attach the selected photo.");
    static inline const QString droppedAttachFailed =
        QStringLiteral("Could not attach the dropped files.");

    explicit WorkspaceAttachmentImport(WorkspaceAttachmentImportDeps deps,
                                       QObject* parent = nullptr);

    void importPickedFiles(bool restoreFocus);
    void importPickedPhoto(bool restoreFocus);
    void importDroppedPaths(const QStringList& paths);

    AttachmentImportActivity& activity() const { return m_deps.activity; }

private:
    struct Messages
    {
        QString pickerFailed;
        QString pickerUnsupported;
        QString attachFailed;
    };

    void attachPicked(const QList<PickedAttachmentFile>& files, const QString& sourceType,
                      const Messages& messages);
    // Runs `action` counted for the open prompt until the import it starts has ended; the count
    // covers a frame before and after it so the spinner is seen. Failures become
    // `failureMessage`.
    void runTracked(int count, bool ensureDialogFirst, std::function<QFuture<void>()> action,
                    const QString& failureMessage);
    // Called inside a catch block: logs the failure being handled and shows `failureMessage`.
    void reportFailure(const QString& failureMessage);
    void afterFrame(std::function<void()> step);
    void showError(const QString& message) const;
    void restoreFocusIf(bool restoreFocus) const;

    WorkspaceAttachmentImportDeps m_deps;
};

} // namespace vellora
