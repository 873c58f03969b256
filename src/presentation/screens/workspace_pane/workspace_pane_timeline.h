#pragma once

#include "domain/models/dialog_list_item.h"
#include "presentation/screens/workspace_pane/dialog_card_model.h"
#include "presentation/screens/workspace_pane/dialog_timeline_scroll_jobs.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QStackedWidget;
class QWidget;

namespace vellora {

class AttachmentThumbnailLoader;
class DialogTimelineView;
class WorkspaceConversationEmptyState;
struct AppThemeData;
struct WorkspacePaneInputs;
struct WorkspacePaneServices;
struct WorkspacePaneViewState;

// Where the timeline meets the rest of the pane.
struct WorkspacePaneTimelineView
{
    // The composer fills the pane: the body hides.
    std::function<bool()> isComposerExpanded;
    // Files dragged over the window would land on the open prompt's card.
    std::function<bool()> isOpenDialogDropTarget;
    // Attachments are being imported into the prompt.
    std::function<bool(const QString& dialogId)> isImportingAttachments;
};

// The selected task's body: its prompts and notes on the timeline, or the empty state while it
// has neither; which cards show their full text or all their attachments; and the scroll jobs
// that bring a new prompt into view and put a saved offset back once the rows are in.
class WorkspacePaneTimeline final : public QObject
{
    Q_OBJECT

public:
    // All references must outlive the timeline; `inputs` and `theme` are read at each build.
    // The body is made without a parent: the pane lays it out.
    WorkspacePaneTimeline(const WorkspacePaneServices& services, const WorkspacePaneInputs& inputs,
                          const AppThemeData& theme, AttachmentThumbnailLoader* thumbnails,
                          WorkspacePaneTimelineView view, QObject* parent = nullptr);
    ~WorkspacePaneTimeline() override;

    QWidget* body() const;
    DialogTimelineView* view() const { return m_timeline; }
    void setTheme(const AppThemeData& theme);

    // Something beside the shown task's rows changed: the next build sets the timeline up anew
    // rather than binding only its changed entries.
    void markLookChanged() { m_lookChanged = true; }
    void build(const QString& conversationId, const QString& notes,
               const std::vector<DialogListItem>& prompts, bool promptsLoaded);
    // No task is shown: the scroll jobs have nothing to act on.
    void clear();

    const DialogPromptExpansionState& promptExpansion() const { return m_promptExpansion; }
    void togglePromptExpanded(const QString& dialogId);
    void clearPromptExpansion() { m_promptExpansion.clear(); }
    void showAllAttachments(const QString& dialogId);
    // Another task was selected: its reveal, expansions and attachment strips go.
    void forgetTask();

    // The offset and expansions of the shown task.
    void captureInto(WorkspacePaneViewState& state) const;
    void restore(const WorkspacePaneViewState& viewState);
    void requestReveal(const QString& dialogId) { m_scrollJobs.requestReveal(dialogId); }
    void keepRevealOnlyFor(const std::optional<QString>& dialogId)
    {
        m_scrollJobs.keepRevealOnlyFor(dialogId);
    }
    void restoreOffset(qreal offset);
    // The list switches between its lazy and eager form; the offset stays where it was.
    void keepOffset();

signals:
    // A reveal finished: the pane builds again without it.
    void revealFinished();

private:
    bool isEffectivelyExpanded(const DialogListItem& item) const;
    WorkspaceConversationEmptyState& emptyConversationPage();

    const WorkspacePaneServices& m_services;
    const WorkspacePaneInputs& m_inputs;
    const AppThemeData& m_theme;
    AttachmentThumbnailLoader* m_thumbnails;
    WorkspacePaneTimelineView m_view;

    QStackedWidget* m_body = nullptr;
    DialogTimelineView* m_timeline = nullptr;
    QWidget* m_emptyHolder = nullptr;
    WorkspaceConversationEmptyState* m_emptyConversation = nullptr; // made when first shown

    DialogPromptExpansionState m_promptExpansion;
    QSet<QString> m_expandedAttachmentDialogIds;
    DialogTimelineScrollJobs m_scrollJobs;
    // What the last build told the scroll jobs, told again when the list's layout changes.
    DialogTimelineScrollJobs::BuildState m_scrollBuildState;
    QSet<QString> m_shownDialogIds;
    bool m_lookChanged = true;
};

} // namespace vellora
