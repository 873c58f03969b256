/*
 * Shows one task's entries as rows of an ExactExtentListView and serves as that list's source. The
 * list asks childCount, childExtent and childKind, builds rows with createRow and fills them with
 * bindRow. A DialogTimelineExtentResolver holds and measures the entries, and a
 * DialogTimelineBinding carries the look and callbacks for each build. setContent installs the
 * resolver before making this the list's source, so the source methods that read m_resolver
 * without a check always find one. Card signals are forwarded upward, ScrollPosition exposes the
 * list to the scroll jobs, and layoutChanged fires whenever content or size may have moved.
 */
#include "presentation/screens/workspace_pane/dialog_timeline_view.h"

#include "presentation/screens/workspace_pane/dialog_card.h"
#include "presentation/screens/workspace_pane/dialog_card_host.h"
#include "presentation/screens/workspace_pane/dialog_card_model.h"
#include "presentation/screens/workspace_pane/dialog_timeline_hint.h"
#include "presentation/widgets/conversation_notes_card.h"
#include "presentation/widgets/dialog_prompt_preview.h"

#include <QEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace vellora {

// The list as the scroll jobs see it.
class DialogTimelineView::ScrollPosition final : public TimelineScrollPosition
{
public:
    explicit ScrollPosition(ExactExtentListView& list)
        : m_list(list)
    {}

    bool hasScrollPosition() const override
    {
        // No position is reported until the list is shown, has a viewport wider than zero and has
        // a source; before the first setContent the source is null.
        return m_list.isVisible() && m_list.viewport()->width() > 0 && m_list.source();
    }
    qreal scrollOffset() const override { return m_list.scrollOffset(); }
    qreal maxScrollOffset() const override { return m_list.maxScrollOffset(); }
    void jumpTo(qreal offset) override { m_list.jumpTo(offset); }

private:
    ExactExtentListView& m_list;
};

// m_list is declared before m_scrollPosition, so it already exists when the adapter takes a
// reference to it; being a child widget, it is owned by this view.
DialogTimelineView::DialogTimelineView(Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_list(new ExactExtentListView(clock, this))
    , m_scrollPosition(std::make_unique<ScrollPosition>(*m_list))
    , m_clock(clock)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    const int padding = int(DialogTimelineLayoutMetrics::timelinePadding);
    m_list->setPadding(QMargins(padding, padding, padding, padding));
    m_list->setFrameShape(QFrame::NoFrame);
    // The panel's surface shows through between the cards.
    m_list->viewport()->setAutoFillBackground(false);
    // setEager keeps this name in step with the mode from now on.
    m_list->setObjectName(lazyKey);
    // eventFilter turns the list's resize and show events into layoutChanged.
    m_list->installEventFilter(this);
    // Two routes lead to userScrolled: the start of a user scroll, and any offset change the list
    // flags as made by the user; offset changes without that flag emit nothing.
    connect(m_list, &ExactExtentListView::userScrollStarted, this,
            &DialogTimelineView::userScrolled);
    connect(m_list, &ExactExtentListView::scrollOffsetChanged, this, [this](qreal, bool byUser) {
        if (byUser)
            emit userScrolled();
    });
}

DialogTimelineView::~DialogTimelineView()
{
    // Rows are bound to this source; the list must not reach it while it goes.
    m_list->setSource(nullptr);
}

void DialogTimelineView::setContent(std::unique_ptr<DialogTimelineExtentResolver> resolver,
                                    DialogTimelineBinding binding)
{
    // The new resolver and binding are stored before the list is told, so whatever the list reads
    // next comes from the new entries.
    m_resolver = std::move(resolver);
    m_binding = std::move(binding);
    // Only dialog entries count, so for entries [hint, notes, dialog, dialog, dialog] this is 3,
    // and bindRow denies moving down to the prompt with index 2.
    m_promptCount = int(std::ranges::count(m_resolver->entries(), DialogTimelineEntry::Kind::dialog,
                                           &DialogTimelineEntry::kind));
    // On first use the list is pointed at this source; later it is told its children changed
    // instead of being given the source again.
    if (m_list->source() != this)
        m_list->setSource(this);
    else
        m_list->childrenChanged();
    emit layoutChanged();
}

bool DialogTimelineView::updateEntries(const QString& conversationId,
                                       QList<DialogTimelineEntry> entries)
{
    // The update is refused when there is no resolver, when the list is not showing this source,
    // or when the entries belong to another conversation.
    if (!m_resolver || m_list->source() != this || m_binding.conversationId != conversationId)
        return false;
    const QList<DialogTimelineEntry>& shown = m_resolver->entries();
    // Two entries hold the same slot when kind, index and dialog id all match; then every child
    // index and row kind stays valid, and only the content may differ.
    const auto sameSlot = [](const DialogTimelineEntry& a, const DialogTimelineEntry& b) {
        return a.kind == b.kind && a.index == b.index && a.item.dialog.id == b.item.dialog.id;
    };
    // std::ranges::equal also fails when the counts differ, so a different number of entries falls
    // back to setContent.
    if (!std::ranges::equal(shown, entries, sameSlot))
        return false;
    QList<int> changed;
    for (int i = 0; i < entries.size(); ++i) {
        // Full equality is checked here, so unchanged entries keep their rows and measured
        // extents.
        if (shown.at(i) == entries.at(i))
            continue;
        m_resolver->replaceEntry(i, std::move(entries[i]));
        // The list counts children, and children include gaps between entries, so the entry index
        // is mapped to its child index.
        changed.append(DialogTimelineExtentResolver::childOfEntry(i));
    }
    // When nothing differs, the call succeeds without relayout or layoutChanged.
    if (changed.isEmpty())
        return true;
    // A single change is reported for its row alone; otherwise the lowest changed child is passed,
    // the list being in ascending order because entries are scanned in order.
    if (changed.size() == 1)
        m_list->childChanged(changed.first());
    else
        m_list->childrenChanged(changed.first());
    emit layoutChanged();
    return true;
}

TimelineScrollPosition& DialogTimelineView::scrollPosition()
{
    return *m_scrollPosition;
}

bool DialogTimelineView::eventFilter(QObject* watched, QEvent* event)
{
    // A resize or show changes what can be scrolled to, so pending scroll steps are told; the
    // event still passes on unfiltered.
    if (watched == m_list && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        emit layoutChanged();
    return QWidget::eventFilter(watched, event);
}

void DialogTimelineView::setEager(bool eager)
{
    m_list->setEager(eager);
    m_list->setObjectName(eager ? eagerKey : lazyKey);
}

bool DialogTimelineView::isEager() const
{
    return m_list->isEager();
}

std::optional<int> DialogTimelineView::childOfDialog(const QString& dialogId) const
{
    if (!m_resolver)
        return std::nullopt;
    const QList<DialogTimelineEntry>& entries = m_resolver->entries();
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).kind == DialogTimelineEntry::Kind::dialog &&
            entries.at(i).item.dialog.id == dialogId)
            return DialogTimelineExtentResolver::childOfEntry(i);
    }
    return std::nullopt;
}

DialogCard* DialogTimelineView::cardFor(const QString& dialogId) const
{
    const std::optional<int> child = childOfDialog(dialogId);
    // The row may not be built, or may not be a DialogCardHost; qobject_cast yields null for any
    // other widget, and then there is no card.
    auto* host = child ? qobject_cast<DialogCardHost*>(m_list->rowWidget(*child)) : nullptr;
    return host ? &host->card() : nullptr;
}

void DialogTimelineView::revealQuickSearchMatch(const QString& dialogId,
                                                const TextRange& sourceRange)
{
    const std::optional<int> child = childOfDialog(dialogId);
    if (!child)
        return;
    // The card top is placed 8 % of the leftover viewport height below the top. With a viewport of
    // 600, a card of 200 and a child offset of 1000, the target is 1000 − 0.08 × 400 = 968, which
    // puts the card 32 px down. A card of 800 gives 1016, which starts the view inside the card.
    constexpr qreal alignment = 0.08;
    constexpr int durationMs = 180;
    const qreal viewport = m_list->viewport()->height();
    const qreal target =
        m_list->offsetOfChild(*child) - alignment * (viewport - m_list->extentOfChild(*child));
    // An earlier reveal that is still waiting is dropped, so only the latest match is chased.
    disconnect(m_pendingMatchReveal);
    m_list->animateTo(target, durationMs, QEasingCurve(QEasingCurve::OutCubic));
    // Once the card stands still, the match itself may still lie below the viewport.
    m_pendingMatchReveal = connect(m_list, &ExactExtentListView::scrollOffsetChanged, this,
                                   [this, dialogId, sourceRange] {
                                       if (m_list->isAnimating())
                                           return;
                                       disconnect(m_pendingMatchReveal);
                                       bringMatchOnScreen(dialogId, sourceRange);
                                   });
    // If animateTo ends at once, for example because the list is already at the target, no later
    // offset change may come, so the match is revealed now.
    if (!m_list->isAnimating()) {
        disconnect(m_pendingMatchReveal);
        bringMatchOnScreen(dialogId, sourceRange);
    }
}

void DialogTimelineView::bringMatchOnScreen(const QString& dialogId, const TextRange& sourceRange)
{
    DialogCard* card = cardFor(dialogId);
    if (!card || !card->preview())
        return;
    // The range is taken in the preview's own coordinates; a null rect means it cannot be placed,
    // and only the card scroll stands.
    const QRectF local = card->preview()->localRectForSourceRange(sourceRange);
    if (local.isNull())
        return;
    constexpr qreal margin = 16;
    const QRectF shown =
        QRectF(card->preview()->mapTo(m_list->viewport(), local.topLeft().toPoint()), local.size())
            .adjusted(-margin, -margin, margin, margin);
    const qreal height = m_list->viewport()->height();
    // A match above the top is scrolled down to the top edge. A match below the bottom is scrolled
    // up by its overshoot, but never by more than its top: with a height of 600 and a padded match
    // at 200..1000, the overshoot is 400, so the view scrolls 200 and puts the match top at the
    // viewport top.
    if (shown.top() < 0)
        m_list->jumpTo(m_list->scrollOffset() + shown.top());
    else if (shown.bottom() > height)
        m_list->jumpTo(m_list->scrollOffset() + std::min(shown.bottom() - height, shown.top()));
}

int DialogTimelineView::childCount() const
{
    // The count is 0 before setContent; otherwise the resolver maps the entry count to a child
    // count that includes the gaps.
    return m_resolver ? DialogTimelineExtentResolver::childCount(int(m_resolver->entries().size()))
                      : 0;
}

qreal DialogTimelineView::childExtent(int index, qreal width) const
{
    return m_resolver->childExtent(index, width);
}

int DialogTimelineView::childKind(int index) const
{
    // Gap children become blank rows; every other child takes its kind from its entry.
    if (DialogTimelineExtentResolver::isGap(index))
        return blankKind;
    switch (m_resolver->entries().at(DialogTimelineExtentResolver::entryIndexOfChild(index)).kind) {
    case DialogTimelineEntry::Kind::dialog:
        return cardRow;
    case DialogTimelineEntry::Kind::notes:
        return notesRow;
    case DialogTimelineEntry::Kind::hint:
        return hintRow;
    }
    // This is only reached for a kind value outside the enum.
    return blankKind;
}

std::unique_ptr<QWidget> DialogTimelineView::createRow(int kind)
{
    switch (kind) {
    case cardRow:
        return createCard();
    case notesRow:
        return createNotesCard();
    case hintRow:
        return std::make_unique<DialogTimelineHint>();
    default:
        // Blank rows, and any unknown kind, are plain empty widgets.
        return std::make_unique<QWidget>();
    }
}

std::unique_ptr<QWidget> DialogTimelineView::createCard()
{
    // Signals are wired once, when the row is built; bindRow only pushes new inputs. The host owns
    // the card that raw points into.
    auto host = std::make_unique<DialogCardHost>(m_clock);
    DialogCard* raw = &host->card();
    connect(raw, &DialogCard::openForEditingRequested, this,
            &DialogTimelineView::openForEditingRequested);
    connect(raw, &DialogCard::revealComposerRequested, this,
            [this](const QString&) { emit revealComposerRequested(std::nullopt); });
    connect(raw, &DialogCard::revealComposerAtRequested, this,
            [this](const QString&, qsizetype offset) { emit revealComposerRequested(offset); });
    connect(raw, &DialogCard::advanceStatusRequested, this,
            &DialogTimelineView::advanceStatusRequested);
    connect(raw, &DialogCard::togglePromptExpandedRequested, this,
            &DialogTimelineView::togglePromptExpandedRequested);
    connect(raw, &DialogCard::copyRequested, this, &DialogTimelineView::copyRequested);
    connect(raw, &DialogCard::copyToTargetRequested, this,
            &DialogTimelineView::copyToTargetRequested);
    connect(raw, &DialogCard::deleteRequested, this, &DialogTimelineView::deleteRequested);
    connect(raw, &DialogCard::statusMenuRequested, this, &DialogTimelineView::statusMenuRequested);
    connect(raw, &DialogCard::versionHistoryRequested, this,
            &DialogTimelineView::versionHistoryRequested);
    connect(raw, &DialogCard::moveUpRequested, this, &DialogTimelineView::moveUpRequested);
    connect(raw, &DialogCard::moveDownRequested, this, &DialogTimelineView::moveDownRequested);
    connect(raw, &DialogCard::openAttachmentRequested, this,
            &DialogTimelineView::openAttachmentRequested);
    connect(raw, &DialogCard::removeAttachmentRequested, this,
            &DialogTimelineView::removeAttachmentRequested);
    connect(raw, &DialogCard::removeTagRequested, this, &DialogTimelineView::removeTagRequested);
    connect(raw, &DialogCard::downloadAttachmentRequested, this,
            &DialogTimelineView::downloadAttachmentRequested);
    connect(raw, &DialogCard::showAllAttachmentsRequested, this,
            &DialogTimelineView::showAllAttachmentsRequested);
    return host;
}

std::unique_ptr<QWidget> DialogTimelineView::createNotesCard()
{
    auto card = std::make_unique<ConversationNotesCard>();
    connect(card.get(), &ConversationNotesCard::openLinkRequested, this,
            &DialogTimelineView::notesLinkRequested);
    connect(card.get(), &ConversationNotesCard::editRequested, this,
            &DialogTimelineView::notesEditRequested);
    return card;
}

void DialogTimelineView::bindRow(QWidget& row, int index)
{
    // The static_casts below depend on createRow having built the widget that childKind chose for
    // this child.
    const DialogTimelineEntry& entry =
        m_resolver->entries().at(DialogTimelineExtentResolver::entryIndexOfChild(index));
    const DialogTimelineExtentResolver::Inputs& inputs = m_resolver->inputs();
    switch (entry.kind) {
    case DialogTimelineEntry::Kind::hint:
        static_cast<DialogTimelineHint&>(row).setMetrics(inputs.metrics);
        return;
    case DialogTimelineEntry::Kind::notes:
        static_cast<ConversationNotesCard&>(row).setInputs(
            entry.text,
            m_binding.notesHighlights ? m_binding.notesHighlights(entry.text)
                                      : QList<TextMatchHighlight>{},
            m_binding.theme, inputs.metrics);
        return;
    case DialogTimelineEntry::Kind::dialog:
        break;
    }
    const QString& id = entry.item.dialog.id;
    // An empty openDialogId never equals an id, so no card is active when no prompt is open.
    const bool isActive = m_binding.openDialogId == id;
    DialogCardInputs card;
    card.item = entry.item;
    card.attachmentCount = entry.item.attachmentCount;
    card.isActive = isActive;
    card.isAttachmentDropTarget = isActive && m_binding.openDialogIsDropTarget;
    // A missing callback counts as false, and a missing highlight callback yields no highlights.
    card.isImportingAttachments =
        m_binding.isImportingAttachments && m_binding.isImportingAttachments(id);
    card.showCreationDate = inputs.showCreationDate;
    card.isPromptExpanded = m_binding.isPromptExpanded && m_binding.isPromptExpanded(id);
    // As the row's extent was measured, so the strip fills exactly the room kept for it.
    card.showAllAttachments = inputs.isAttachmentsExpanded && inputs.isAttachmentsExpanded(id);
    card.thumbnails = m_binding.thumbnails;
    card.highlights = m_binding.promptHighlights ? m_binding.promptHighlights(entry.item)
                                                 : QList<TextMatchHighlight>{};
    card.theme = m_binding.theme;
    card.statusColors = m_binding.statusColors;
    card.promptTarget = m_binding.promptTarget;
    card.metrics = inputs.metrics;
    card.nowMs = inputs.nowMs;
    // entry.index is the position among prompts: with 3 prompts, index 0 cannot move up and index
    // 2 cannot move down.
    card.canMoveUp = entry.index > 0;
    card.canMoveDown = entry.index < m_promptCount - 1;
    static_cast<DialogCardHost&>(row).setInputs(card, m_binding.watchAttachments);
}

} // namespace vellora
