#pragma once

#include "core/prompt_target.h"
#include "presentation/shortcuts/workspace_app_shortcuts.h"

#include <QFuture>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace vellora {

class AnchoredDropdownSurface;
class AppScope;
class AppToastController;
class ConversationEditorService;
class PlainTextClipboard;
class WorkspaceDisplaySettings;
class WorkspaceScope;
class WorkspaceScreenController;
struct AppThemeData;
struct ConversationListOrderRecord;

// What notepad mode's shortcuts act on; all outlive the commands.
struct WorkspaceNotepadShortcutServices
{
    AppScope& app;
    WorkspaceScope& workspace;
    ConversationEditorService& editor;
    WorkspaceScreenController& controller;
    const WorkspaceDisplaySettings& display;
    AppToastController& toasts;
    PlainTextClipboard& clipboard;
    // The screen's shown theme, read at each command.
    const AppThemeData& theme;
    // Logs the failure of the command running now and shows `what`.
    std::function<void(const QString& what)> reportFailure;
};

// The task and prompt shortcuts of notepad mode: the task's menu and submenus, copying the open
// prompt, its version history, tags and place, each opened over notepad's screen.
class WorkspaceNotepadShortcuts
{
public:
    explicit WorkspaceNotepadShortcuts(WorkspaceNotepadShortcutServices services);

    void runConversationShortcut(QWidget& screen, NotepadConversationShortcutAction action,
                                 const ConversationListOrderRecord& record,
                                 const std::optional<QRect>& anchor);
    // Finishes once what the shortcut opened is closed again, at once when it opened nothing.
    QFuture<void> runPromptShortcut(QWidget& screen, NotepadPromptShortcutAction action,
                                    const QString& dialogId, const std::optional<QRect>& anchor);

private:
    AnchoredDropdownSurface* showDialogReorderMenu(QWidget& screen, const QString& dialogId,
                                                   const QRect& anchor);
    // Copies what notepad's editor shows of the open prompt `dialogId`, edits not yet stored
    // included; any other prompt is left alone.
    void copyPrompt(const QString& dialogId, PromptTarget target, bool resetCopyCycle);
    void showError(const QString& message) const;

    WorkspaceNotepadShortcutServices m_services;
};

} // namespace vellora
