#pragma once

#include "application/services/prompt_copy_toast.h"
#include "core/prompt_target.h"
#include "presentation/screens/workspace_pane/attachment_download_runner.h"
#include "presentation/screens/workspace_pane/dialog_timeline.h"
#include "presentation/shortcuts/workspace_app_shortcuts.h"

#include <QString>

#include <functional>
#include <optional>

namespace vellora {

class AttachmentFilePicker;
class AttachmentImportActivity;
class AttachmentRepository;
class Clock;
class ConversationEditorService;
class ConversationRepository;
class DialogRepository;
class DialogVersionRepository;
class ExternalUrlOpenService;
class PlainTextClipboard;
class ProjectRepository;
class PromptClipboardService;
class SnippetRepository;
class StatusColorSettingsController;
class WorkspacePaneController;
class WorkspaceQuickSearchService;
class WorkspaceSearchHighlightService;

// Where files dragged over the window would land.
enum class AttachmentDropSurface
{
    selectedDialog, // the card of the prompt open in the composer
    composer,
};

// What the pane works with; all outlive it.
struct WorkspacePaneServices
{
    ConversationEditorService& editor;
    ConversationRepository& conversations;
    DialogRepository& dialogs;
    WorkspaceQuickSearchService& quickSearch;
    WorkspaceSearchHighlightService& searchHighlights;
    ExternalUrlOpenService& urlOpener;
    // The status colours the cards paint with; none: the default colours.
    const StatusColorSettingsController* statusColors = nullptr;
    Clock& clock;
    PromptClipboardService& clipboard;
    AttachmentRepository& attachments;
    // Shows a toast while the program runs.
    std::function<void(const QString& message, PromptCopyToastTone tone)> showToast;
    // Every copy's target, just before the copy runs; the screen remembers it.
    std::function<void(PromptTarget)> onPromptTargetChanged;
    // The screen's handle, to which the pane attaches while it lives; may be none.
    WorkspacePaneController* controller = nullptr;
    // Counts running attachment imports per prompt; none: the pane counts its own.
    AttachmentImportActivity* attachmentImportActivity = nullptr;
    // The native file dialog; none: the Qt one.
    AttachmentFilePicker* filePicker = nullptr;
    // The version history's source and where it copies a version's text; without them the
    // history does not open.
    const DialogVersionRepository* versions = nullptr;
    PlainTextClipboard* versionClipboard = nullptr;
    // The snippet library's source; without it the library does not open.
    const SnippetRepository* snippets = nullptr;
    // A stored attachment path to the file that may be read, on any thread; none: image
    // attachments show their extension instead of a picture.
    std::function<std::optional<QString>(const QString& storedPath)> resolveAttachmentFile;
    // Saves a copy of a stored attachment to the user's folders, on a worker thread; none:
    // every download reports that the copy could not be saved.
    AttachmentDownloadRunner::Copy downloadAttachment;
    // Shows a toast for the given time; none: as `showToast` does.
    std::function<void(const QString& message, PromptCopyToastTone tone, int durationMs)>
        showTimedToast;
    // The screen's global shortcuts, which the no-selection state teaches.
    WorkspaceShortcutBindings globalShortcutBindings;
    // Tried on every key that reaches the composer, before the text field's own keys.
    WorkspaceShortcutBindings composerOverrideShortcutBindings;
    // Whether a key is one of the screen's shortcuts, which the composer leaves to the screen;
    // none: the composer keeps every key it can use.
    std::function<bool(const ShortcutKeyEvent&)> isScreenShortcut;
    // The projects the task menu offers to move a task to; none: it offers none.
    const ProjectRepository* projects = nullptr;
};

// The display preferences and layout the screen hands the pane.
struct WorkspacePaneInputs
{
    bool showsBackButton = false;
    PromptTarget promptTarget = PromptTarget::codexCli;
    bool showFullPromptByDefault = false;
    bool rememberComposerSize = false;
    bool setExecutingOnCopyWhenOpen = false;
    TaskNotesPlacement taskNotesPlacement = TaskNotesPlacement::last;

    bool operator==(const WorkspacePaneInputs&) const = default;
};

} // namespace vellora
