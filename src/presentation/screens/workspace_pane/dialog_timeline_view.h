#pragma once

#include "core/prompt_target.h"
#include "core/status_color_palette.h"
#include "presentation/screens/workspace_pane/dialog_card_host.h"
#include "presentation/screens/workspace_pane/dialog_timeline.h"
#include "presentation/screens/workspace_pane/dialog_timeline_scroll_jobs.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/exact_extent_list_view.h"
#include "presentation/widgets/text_match_highlight.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace vellora {

class AttachmentThumbnailLoader;
class Clock;
class DialogCard;

// How the timeline's rows show the task: which prompt is open, how the cards look, which
// matches they paint. Set with the entries on every build of the pane body.
struct DialogTimelineBinding
{
    QString conversationId;
    std::optional<QString> openDialogId;
    bool openDialogIsDropTarget = false;
    // Files are being imported into the prompt.
    std::function<bool(const QString& dialogId)> isImportingAttachments;
    // Each card's attachment strip watches its prompt's attachments through this; none: no
    // strip.
    AttachmentsWatchFactory watchAttachments;
    AttachmentThumbnailLoader* thumbnails = nullptr;
    bool showCreationDate = true;
    std::function<bool(const QString& dialogId)> isPromptExpanded;
    std::function<QList<TextMatchHighlight>(const DialogListItem&)> promptHighlights;
    std::function<QList<TextMatchHighlight>(const QString& notes)> notesHighlights;
    AppThemeData theme;
    StatusColorPalette statusColors = StatusColorPalette::defaults();
    PromptTarget promptTarget = defaultPromptTarget;
};

// The middle of the pane: the task's entries on an exact-extent list. While find-in-view is
// closed only the rows in view exist ("workspaceDialogTimelineLazy"); while it is open every
// row is built ("workspaceDialogTimelineEager"), so that every match can be brought into view.
// Rows only paint and report what the user asked for; the pane acts on it.
class DialogTimelineView final : public QWidget, private ExactExtentListSource
{
    Q_OBJECT

public:
    static inline const QString lazyKey = QStringLiteral("workspaceDialogTimelineLazy");
    static inline const QString eagerKey = QStringLiteral("workspaceDialogTimelineEager");

    explicit DialogTimelineView(Clock& clock, QWidget* parent = nullptr);
    ~DialogTimelineView() override;

    void setContent(std::unique_ptr<DialogTimelineExtentResolver> resolver,
                    DialogTimelineBinding binding);
    // The shown task's entries again with new data (a prompt's text, status or tags saved), the
    // binding and the resolver's inputs unchanged: only the entries that differ are measured and
    // bound again. False, and nothing changed, when the entries differ in number, kind or
    // prompt, or belong to another task: those need setContent.
    bool updateEntries(const QString& conversationId, QList<DialogTimelineEntry> entries);
    void setEager(bool eager);
    bool isEager() const;

    ExactExtentListView& list() const { return *m_list; }
    TimelineScrollPosition& scrollPosition();
    const DialogTimelineExtentResolver* resolver() const { return m_resolver.get(); }
    // The card of a prompt while it is built.
    DialogCard* cardFor(const QString& dialogId) const;

    // Brings a find match in a prompt's text into view: the card scrolls to 8 % below the top
    // over 180 ms, then the match, with 16 px around it, is brought on screen. Without a card
    // for the prompt nothing moves; without a mappable range only the card scrolls.
    void revealQuickSearchMatch(const QString& dialogId, const TextRange& sourceRange);

signals:
    void openForEditingRequested(const QString& dialogId);
    void revealComposerRequested(std::optional<qsizetype> sourceOffset);
    void advanceStatusRequested(const QString& dialogId, const QString& status);
    void togglePromptExpandedRequested(const QString& dialogId);
    void copyRequested(const QString& dialogId);
    void copyToTargetRequested(const QString& dialogId, PromptTarget target);
    void deleteRequested(const QString& dialogId);
    void statusMenuRequested(const QString& dialogId, const QPoint& globalPosition,
                             const QString& currentStatus);
    void versionHistoryRequested(const QString& dialogId);
    void moveUpRequested(const QString& dialogId);
    void moveDownRequested(const QString& dialogId);
    void openAttachmentRequested(const Attachment& attachment);
    void removeAttachmentRequested(const Attachment& attachment);
    void removeTagRequested(const QString& dialogId, const QString& tagName);
    void downloadAttachmentRequested(const Attachment& attachment);
    void showAllAttachmentsRequested(const QString& dialogId);
    void notesLinkRequested(const QUrl& url);
    void notesEditRequested();
    void userScrolled();
    // The list's content or size changed: pending scroll steps may now reach their goal.
    void layoutChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum RowKind
    {
        cardRow,
        notesRow,
        hintRow,
    };

    int childCount() const override;
    qreal childExtent(int index, qreal width) const override;
    int childKind(int index) const override;
    std::unique_ptr<QWidget> createRow(int kind) override;
    void bindRow(QWidget& row, int index) override;

    std::unique_ptr<QWidget> createCard();
    std::optional<int> childOfDialog(const QString& dialogId) const;
    void bringMatchOnScreen(const QString& dialogId, const TextRange& sourceRange);
    std::unique_ptr<QWidget> createNotesCard();

    class ScrollPosition;
    ExactExtentListView* m_list;
    std::unique_ptr<ScrollPosition> m_scrollPosition;
    std::unique_ptr<DialogTimelineExtentResolver> m_resolver;
    DialogTimelineBinding m_binding;
    // The number of prompt entries: whether a prompt may move down.
    int m_promptCount = 0;
    Clock& m_clock;
    QMetaObject::Connection m_pendingMatchReveal;
};

} // namespace vellora
