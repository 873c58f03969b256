#pragma once

#include "domain/models/dialog_list_item.h"
#include "presentation/widgets/text_match_highlight.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vellora {

struct DialogPromptTextProjection;

// The collapsed preview of a prompt shows at most this many characters.
inline constexpr int collapsedPromptPreviewLength = 320;

// The prompt text as shown and copied: the draft while it is not empty, else the latest saved
// version.
QString dialogBodyText(const DialogListItem& item);

// What a card shows of the prompt: the whole text (line breaks kept) when expanded, else the
// whitespace-collapsed preview cut to `collapsedPromptPreviewLength`.
DialogPromptTextProjection dialogPromptProjection(const DialogListItem& item, bool expanded);

// Whether the card shows its whole text: asked for, or one of the highlights (source ranges of
// the body text) lies where the collapsed preview cannot show it.
bool dialogHasEffectivelyExpandedPrompt(bool isPromptExpanded, const DialogListItem& item,
                                        const QList<TextMatchHighlight>& highlights);

// "1 attachment", "2 attachments".
QString attachmentCountLabel(int count);

// The texts of a card's footer badges, in the order they wrap: tags, the attachment count
// (when there are attachments), the age, and the creation time when shown.
struct DialogCardFooterTexts
{
    QStringList tags;
    std::optional<QString> attachments;
    QString age;
    std::optional<QString> creationDate;

    bool operator==(const DialogCardFooterTexts&) const = default;
};
DialogCardFooterTexts dialogCardFooterTexts(const DialogListItem& item, int attachmentCount,
                                            bool showCreationDate, qint64 nowMs);

// Which prompts differ from the "show full prompt" preference: while it is off an id here is
// expanded, while it is on an id here is collapsed.
class DialogPromptExpansionState
{
public:
    bool isExpanded(const QString& dialogId, bool showFullPromptByDefault) const;
    void toggle(const QString& dialogId);
    void replaceAll(const QStringList& dialogIds);
    void clear();
    // In the order the ids were added.
    QStringList overrideDialogIds() const { return m_ids; }

private:
    QStringList m_ids;
};

} // namespace vellora
