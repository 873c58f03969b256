#pragma once

#include "core/prompt_target.h"
#include "core/status_color_palette.h"
#include "domain/models/dialog_list_item.h"
#include "domain/models/rows/attachment.h"
#include "presentation/screens/workspace_pane/dialog_card_layout.h"
#include "presentation/screens/workspace_pane/dialog_card_surface.h"
#include "presentation/screens/workspace_pane/dialog_timeline_layout_metrics.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/clock_animation.h"
#include "presentation/widgets/text_match_highlight.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QToolButton;

namespace vellora {

class AttachmentPreviewActionButton;
class AttachmentThumbnailLoader;
class CircularProgressIndicator;
class DialogAttachmentPreviewStrip;
class Clock;
class DialogCardShadow;
class DialogCreationDateLabel;
class DialogReorderMenuButton;
class DialogPromptPreview;
class DialogStatusBadge;
class DismissibleSelectionArea;
class MetaBadge;
struct PaintedItemAccessibility;
class PromptCopySplitButton;

// Everything a prompt card shows. The timeline builds one per visible prompt and hands a
// recycled card the inputs of another prompt.
struct DialogCardInputs
{
    DialogListItem item;
    int attachmentCount = 0;
    // The prompt is the one open in the composer.
    bool isActive = false;
    // Files dragged over the window would be added to this prompt.
    bool isAttachmentDropTarget = false;
    bool showCreationDate = false;
    // Expanded by the preference or the user's override; a match beyond the collapsed preview
    // expands the card as well.
    bool isPromptExpanded = false;
    bool showAllAttachments = false;
    // The prompt's attachments as last read, by file name; the strip shows them in the room
    // measured for `attachmentCount`.
    std::vector<Attachment> attachments;
    // `attachments` is a watched list that has been read (not the empty stand-in before it);
    // the footer then counts it rather than the item's stored count.
    bool attachmentsWatched = false;
    // Where image tiles get their pictures; none: every tile shows its extension.
    AttachmentThumbnailLoader* thumbnails = nullptr;
    bool isImportingAttachments = false;
    // Where the prompt may move within its task.
    bool canMoveUp = false;
    bool canMoveDown = false;
    // The last used copy target, normalized; the copy button's main part copies to it.
    PromptTarget promptTarget = defaultPromptTarget;
    // Search matches in the prompt's body text (source offsets).
    QList<TextMatchHighlight> highlights;
    AppThemeData theme;
    StatusColorPalette statusColors = StatusColorPalette::defaults();
    DialogTimelineLayoutMetrics metrics;
    // The age badge counts from this time, as the timeline measured it.
    qint64 nowMs = 0;

    bool operator==(const DialogCardInputs&) const = default;
};

// The number the footer's attachment badge shows.
int dialogCardFooterAttachmentCount(const DialogCardInputs& inputs);

// One saved prompt on the timeline: its status, version, text, tags, attachment count, age and
// creation time on a rounded surface that shows whether the prompt is open in the composer,
// hovered or the target of dragged files. Its pieces stand where the timeline measured them, so
// the card is exactly its measured extent tall; its glow is painted around it, below the
// cards, never taking room. It lays out, paints and says what the user asked for; every
// request carries the prompt's id.
class DialogCard final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int lookDurationMs = 180;
    // A press and release on the text at most this far apart is a click, not a selection.
    static constexpr qreal clickSlop = 4;

    explicit DialogCard(Clock& clock, QWidget* parent = nullptr);
    ~DialogCard() override;

    // Binds the card to a prompt; binding it to another prompt shows that one at once, without
    // animating from the previous prompt's look.
    void setInputs(const DialogCardInputs& inputs);
    const DialogCardInputs& inputs() const { return m_inputs; }
    const QString& dialogId() const { return m_inputs.item.dialog.id; }

    // The extent of a card with these inputs at `width`.
    static qreal extentFor(const DialogCardInputs& inputs, qreal width);
    // Whether the card shows the whole text: asked for, or a match lies beyond the preview.
    bool isEffectivelyExpanded() const { return m_expanded; }
    bool isHovered() const { return m_hovered; }
    // The first line of the prompt's text: what the card is called.
    QString title() const;
    // What a screen reader reads of the card and what its press does.
    PaintedItemAccessibility accessibility();

    const DialogCardLayout& pieceLayout() const { return m_layout; }
    DialogCardSurfaceLook shownLook() const;
    DialogStatusBadge* statusBadge() const { return m_statusBadge; }
    QToolButton* expandButton() const { return m_expandButton; }
    QToolButton* deleteButton() const { return m_deleteButton; }
    DialogPromptPreview* preview() const { return m_preview; }
    PromptCopySplitButton* copyButton() const { return m_copyButton; }
    QToolButton* historyButton() const { return m_historyButton; }
    DialogReorderMenuButton* reorderButton() const { return m_reorderButton; }
    DialogAttachmentPreviewStrip* attachmentStrip() const { return m_attachmentStrip; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // Where the glow is painted: a widget the card lies within (default: its parent), so that a
    // card wrapped in a host of its own size still glows beyond the host.
    void setShadowLayer(QWidget* layer);
    // Places the glow again after an ancestor moved.
    void updateShadow() { syncShadow(); }

signals:
    void openForEditingRequested(const QString& dialogId);
    void revealComposerRequested(const QString& dialogId);
    // `sourceOffset` is an offset into the prompt's body text.
    void revealComposerAtRequested(const QString& dialogId, qsizetype sourceOffset);
    void advanceStatusRequested(const QString& dialogId, const QString& nextStatus);
    void statusMenuRequested(const QString& dialogId, const QPoint& globalPosition,
                             const QString& currentStatus);
    void togglePromptExpandedRequested(const QString& dialogId);
    // Copy to the last used target, without starting a two-step copy over.
    void copyRequested(const QString& dialogId);
    // Copy to a target chosen from the menu.
    void copyToTargetRequested(const QString& dialogId, PromptTarget target);
    // The user confirmed deleting the prompt.
    void deleteRequested(const QString& dialogId);
    void versionHistoryRequested(const QString& dialogId);
    // Chosen from the reorder menu.
    void moveUpRequested(const QString& dialogId);
    void moveDownRequested(const QString& dialogId);
    void openAttachmentRequested(const Attachment& attachment);
    void removeAttachmentRequested(const Attachment& attachment);
    // The remove button of a tag's badge was pressed.
    void removeTagRequested(const QString& dialogId, const QString& tagName);
    void downloadAttachmentRequested(const Attachment& attachment);
    // The "+N" tile was pressed: the strip should show every attachment.
    void showAllAttachmentsRequested(const QString& dialogId);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static DialogCardLayoutInputs layoutInputs(const DialogCardInputs& inputs, bool expanded);
    void showPieces(bool rebound);
    void showFooter();
    void showTagRemoveButtons(const QStringList& tags);
    // The tag badge at `index` (or none, -1) is the one under the pointer.
    void setHoveredTag(qsizetype index);
    void layOutPieces();
    void setHovered(bool hovered);
    // Moves the surface towards the look of the current state.
    void updateLook(bool animate);
    void syncShadow();
    void activate();
    void confirmDelete();
    void onTextReleased(const QPoint& globalPosition);
    bool isOnSurface(const QPointF& position) const;

    Clock& m_clock;
    DialogCardInputs m_inputs;
    bool m_hasInputs = false;
    bool m_expanded = false;
    bool m_hovered = false;
    DialogCardLayout m_layout;

    DialogStatusBadge* m_statusBadge;
    QToolButton* m_expandButton;
    CircularProgressIndicator* m_spinner;
    MetaBadge* m_versionBadge;
    DialogPromptPreview* m_preview;
    DismissibleSelectionArea* m_selectionArea;
    // Tags, then the attachment count and the age; extra badges stay hidden for reuse.
    std::vector<MetaBadge*> m_footerBadges;
    // One per tag, over its badge's top-right corner; extra ones stay hidden for reuse.
    std::vector<AttachmentPreviewActionButton*> m_tagRemoveButtons;
    qsizetype m_hoveredTag = -1;
    DialogCreationDateLabel* m_creationDate;
    PromptCopySplitButton* m_copyButton = nullptr;
    QToolButton* m_deleteButton;
    QToolButton* m_historyButton;
    DialogReorderMenuButton* m_reorderButton;
    DialogAttachmentPreviewStrip* m_attachmentStrip;

    AnimatedLook<DialogCardSurfaceLook> m_look;
    QPointer<DialogCardShadow> m_shadow;
    QPointer<QWidget> m_shadowLayer;

    // The last press with only the primary button on the text, until a release with none.
    std::optional<QPointF> m_textPressPosition;
    bool m_surfacePressed = false;
};

} // namespace vellora
