/*
 * Derives what a prompt card shows from a dialog list item. It picks the body text (the draft over
 * the saved text), projects it at the preview length, decides whether search highlights force the
 * full text, and builds the footer badge texts. DialogPromptExpansionState keeps an ordered,
 * duplicate-free list of ids whose expansion is the opposite of the user's default, and isExpanded
 * compares membership against that default.
 */
#include "presentation/screens/workspace_pane/dialog_card_model.h"

#include "core/utils/dialog_prompt_text_projection.h"
#include "core/utils/time_utils.h"

#include <algorithm>

namespace vellora {

QString dialogBodyText(const DialogListItem& item)
{
    // An empty draft falls back to the saved text, so a draft cleared to nothing shows the saved
    // version.
    return item.dialog.draftText.isEmpty() ? item.latestSavedText : item.dialog.draftText;
}

DialogPromptTextProjection dialogPromptProjection(const DialogListItem& item, bool expanded)
{
    return DialogPromptTextProjection::fromSource(
        collapsedPromptPreviewLength,
        expanded ? DialogPromptTextProjection::Whitespace::preserve
                 : DialogPromptTextProjection::Whitespace::collapse,
        dialogBodyText(item));
}

bool dialogHasEffectivelyExpandedPrompt(bool isPromptExpanded, const DialogListItem& item,
                                        const QList<TextMatchHighlight>& highlights)
{
    if (isPromptExpanded)
        return true;
    if (highlights.isEmpty())
        return false;
    // Only the collapsed projection is checked: any highlight range it cannot display makes the
    // card expand, so a hit beyond the preview cut still shows.
    const DialogPromptTextProjection collapsed = dialogPromptProjection(item, false);
    return std::ranges::any_of(highlights, [&](const TextMatchHighlight& highlight) {
        return !collapsed.canDisplaySourceRange(highlight.range);
    });
}

QString attachmentCountLabel(int count)
{
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" attachment") : QStringLiteral(" attachments"));
}

DialogCardFooterTexts dialogCardFooterTexts(const DialogListItem& item, int attachmentCount,
                                            bool showCreationDate, qint64 nowMs)
{
    DialogCardFooterTexts texts;
    texts.tags = item.tagNames;
    // With zero or negative counts the optional stays empty, so no attachment badge appears.
    if (attachmentCount > 0)
        texts.attachments = attachmentCountLabel(attachmentCount);
    texts.age = formatRelativeTime(item.dialog.updatedAt, nowMs);
    if (showCreationDate)
        texts.creationDate = formatTimestamp(item.dialog.createdAt);
    return texts;
}

bool DialogPromptExpansionState::isExpanded(const QString& dialogId,
                                            bool showFullPromptByDefault) const
{
    // Membership is compared against the default with !=. With the default off, a listed id is
    // expanded; with it on, a listed id is collapsed.
    return m_ids.contains(dialogId) != showFullPromptByDefault;
}

void DialogPromptExpansionState::toggle(const QString& dialogId)
{
    // removeOne returns false when the id is absent, so one call either removes or adds; toggling
    // twice restores the state.
    if (!m_ids.removeOne(dialogId))
        m_ids.append(dialogId);
}

void DialogPromptExpansionState::replaceAll(const QStringList& dialogIds)
{
    m_ids.clear();
    // Duplicates in the input are dropped, keeping first-seen order, so a single removeOne in
    // toggle clears an id fully.
    for (const QString& id : dialogIds) {
        if (!m_ids.contains(id))
            m_ids.append(id);
    }
}

void DialogPromptExpansionState::clear()
{
    m_ids.clear();
}

} // namespace vellora
