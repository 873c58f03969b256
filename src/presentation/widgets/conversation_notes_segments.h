#pragma once

#include "presentation/widgets/text_match_highlight.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QTextLayout>
#include <QUrl>

#include <chrono>
#include <optional>

namespace vellora {

// A stretch of a task's notes: plain text, or a web address shown as a link. Offsets are UTF-16
// offsets into the notes, end exclusive.
struct ConversationNotesSegment
{
    qsizetype start = 0;
    qsizetype end = 0;
    // Set exactly for a link: the address it opens.
    std::optional<QUrl> url;

    bool isLink() const { return url.has_value(); }
    bool operator==(const ConversationNotesSegment& other) const = default;
};

// The notes cut into plain and link segments that cover them in order, without gaps. A web
// address is an "http://" or "https://" run up to white space or "<"; closing punctuation at
// its end belongs to the sentence, not the address. A run that does not make an http(s)
// address with a host stays plain text, punctuation and all.
QList<ConversationNotesSegment> conversationNotesSegments(const QString& notes);

// A run of the notes painted in one way: in the segment's style (link or plain) and, inside a
// search match, on the match's background.
struct ConversationNotesRun
{
    qsizetype start = 0;
    qsizetype length = 0;
    bool isLink = false;
    std::optional<QRgb> background;

    bool operator==(const ConversationNotesRun& other) const = default;
};

// The runs of the notes: each segment on its own, its matches clamped to it, so a match across
// a link's edge paints both pieces and the link piece keeps its style.
QList<ConversationNotesRun> conversationNotesRuns(const QList<ConversationNotesSegment>& segments,
                                                  const QList<TextMatchHighlight>& highlights,
                                                  QStringView notes);

// The look of the notes over their base style: links in `linkColor`, weight 600 and underlined,
// matches on their backgrounds. Measuring the notes lays them out with these runs too, since the
// heavier links can wrap a line sooner than plain text would.
QList<QTextLayout::FormatRange> conversationNotesFormats(const QList<ConversationNotesRun>& runs,
                                                         const QColor& linkColor);

// Tells a double click from the primary-button presses on the notes card. The card sees every
// press, including those that start a selection or land on a link, so the toolkit's own double
// click (which a child may take) is not enough.
class ConversationNotesDoubleClick
{
public:
    static constexpr std::chrono::microseconds maxInterval{300'000};
    static constexpr qreal maxDistance = 100;

    // A press with exactly these buttons at `time` and `position`; true when it completes a
    // double click, which also forgets the first press. Other buttons leave the record alone.
    bool press(Qt::MouseButtons buttons, std::chrono::microseconds time, const QPointF& position);

private:
    struct Press
    {
        std::chrono::microseconds time;
        QPointF position;
    };
    std::optional<Press> m_last;
};

} // namespace vellora
