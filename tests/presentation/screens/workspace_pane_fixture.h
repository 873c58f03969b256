/*
 * Shared base for the workspace pane tests: it builds a real pane on the test library with
 * editing, search and highlighting services, and puts recording doubles in place of the link
 * opener and the clipboard. A test calls `showPane`, optionally adjusting the services, and then
 * drives the pane. Each toast goes to the pure virtual `toastShown`, which every subclass must
 * supply. `settle` alternates the UI event loop with a round trip to the database worker, so work
 * queued on either side finishes before the checks.
 */
#pragma once

#include "application/services/editor_test_support.h"
#include "application/services/manual_search_runner.h"
#include "application/services/workspace_quick_search_service.h"
#include "application/services/workspace_search_highlight_service.h"
#include "application/services/workspace_search_service.h"
#include "infrastructure/clipboard/clipboard_bundle_writer.h"
#include "infrastructure/clipboard/prompt_clipboard_service.h"
#include "infrastructure/navigation/external_url_opener.h"
#include "presentation/recording_text_clipboard.h"
#include "presentation/screens/workspace_pane/workspace_pane.h"
#include "presentation/screens/workspace_pane/workspace_pane_controller.h"
#include "presentation/theme/app_theme_catalog.h"

#include <QCoreApplication>

#include <functional>
#include <memory>

namespace vellora::test {

// Records the links it is asked to open; opens them unless told to fail.
class RecordingUrlOpener final : public ExternalUrlOpener
{
public:
    // Records every URL, whether the open is set to fail or not, so a test can check that the link
    // was tried.
    ExternalUrlOpenResult open(const QUrl& url) override
    {
        opened.append(url);
        return fail ? ExternalUrlOpenResult{false, std::nullopt} : ExternalUrlOpenResult{true, {}};
    }

    QList<QUrl> opened;
    bool fail = false;
};

// Keeps what it was asked to copy.
class RecordingClipboard final : public PromptClipboardService
{
public:
    // Records each copy and always reports a complete copy with no external attachments and no
    // further steps.
    PromptClipboardCopyResult copySavedDialog(const SavedDialogSnapshot& snapshot,
                                              PromptTarget target, bool resetCopyCycle) override
    {
        copies.append({snapshot, target, resetCopyCycle});
        return {.copiedAllAttachments = true,
                .hasExternalAttachments = false,
                .copiedExternalItems = true,
                .awaitingMoreCopySteps = false};
    }

    struct Copy
    {
        SavedDialogSnapshot snapshot;
        PromptTarget target;
        bool resetCopyCycle;
    };
    QList<Copy> copies;
};

// A workspace pane on a real library with the editing service, find-in-view, highlighting and
// recording stand-ins for the clipboard and the link opener.
class WorkspacePaneFixture : public EditorTest
{
protected:
    // Members are built in declaration order, so `search` exists before `highlights` is given it,
    // and `urls` gets `urlOpener`, which is declared just before it.
    WorkspacePaneFixture()
        : urls(urlOpener)
        , search(std::make_unique<ManualSearchRunner>(*database, db()), clock)
        , highlights(search, quickSearch)
    {
        makeEditor(false);
    }

    // Builds and shows the pane; `adjust` sets the services a test needs beyond the usual ones.
    WorkspacePane& showPane(const WorkspacePaneInputs& inputs = {}, QSize size = {900, 700},
                            const std::function<void(WorkspacePaneServices&)>& adjust = {})
    {
        // Services left empty are ones these tests don't use; `adjust` runs after the defaults are
        // filled in, so it can replace any of them.
        WorkspacePaneServices services{
            .editor = *editor,
            .conversations = conversations,
            .dialogs = dialogs,
            .quickSearch = quickSearch,
            .searchHighlights = highlights,
            .urlOpener = urls,
            .clock = clock,
            .clipboard = clipboard,
            .attachments = attachments,
            .showToast = [this](const QString& message,
                                PromptCopyToastTone tone) { toastShown(message, tone); },
            .onPromptTargetChanged = [this](PromptTarget target) { usedTargets.append(target); },
            .controller = &controller,
            .versions = &versions,
            .versionClipboard = &versionClipboard,
            .resolveAttachmentFile = {},
            .downloadAttachment = {},
            .showTimedToast = {},
            .globalShortcutBindings = {},
            .composerOverrideShortcutBindings = {},
            .isScreenShortcut = {},
        };
        if (adjust)
            adjust(services);
        // Assigning the new pane destroys the previous one, if any, so showing twice leaves a
        // single pane.
        pane = std::make_unique<WorkspacePane>(services, inputs,
                                               AppThemeCatalog::of(AppThemeId::lumen).theme);
        pane->resize(size);
        pane->show();
        settle();
        return *pane;
    }

    virtual void toastShown(const QString& message, PromptCopyToastTone tone) = 0;

    // Lets the worker answer (the task's prompts are read there) and the queued steps run.
    void settle()
    {
        // Each of the six rounds runs an empty job on the worker and waits for it, so a worker
        // result that posts a UI step, and any worker work that step queues, all get to finish.
        for (int i = 0; i < 6; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            database->runOnWorker([](sql::Connection&) {}).waitForFinished();
        }
        // A last flush handles the events posted during the final worker round.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    RecordingUrlOpener urlOpener;
    ExternalUrlOpenService urls;
    WorkspaceQuickSearchService quickSearch;
    WorkspaceSearchService search;
    WorkspaceSearchHighlightService highlights;
    RecordingClipboard clipboard;
    RecordingTextClipboard versionClipboard;
    // Every prompt target the pane reported, in order.
    QList<PromptTarget> usedTargets;
    WorkspacePaneController controller;
    std::unique_ptr<WorkspacePane> pane;
};

} // namespace vellora::test
