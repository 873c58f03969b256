/*
 * Tests the pure helpers behind the notes card. conversationNotesSegments splits notes into plain
 * and link segments that cover the text in order. conversationNotesRuns cuts those segments
 * further at search highlights into runs, each with its start, length, link flag and optional
 * highlight colour. ConversationNotesDoubleClick decides, from the buttons, time and position of
 * each press, whether that press completes a double click. The tests are tables: shown turns
 * segments back into their text and address, and PrintTo makes failures readable.
 */
#include "presentation/widgets/conversation_notes_segments.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace vellora {
namespace {

// A segment written as the text it covers, with the address it opens for a link.
struct ShownSegment
{
    QString text;
    std::optional<QString> url;
    bool operator==(const ShownSegment&) const = default;
};

// gtest finds PrintTo through argument-dependent lookup and uses it to print segments in failure
// messages.
void PrintTo(const ShownSegment& segment, std::ostream* out)
{
    *out << (segment.url ? "link " : "plain ") << '"' << segment.text.toStdString() << '"';
    if (segment.url)
        *out << " -> " << segment.url->toStdString();
}

std::vector<ShownSegment> shown(const QString& notes)
{
    std::vector<ShownSegment> result;
    for (const ConversationNotesSegment& segment : conversationNotesSegments(notes)) {
        std::optional<QString> url;
        if (segment.url)
            url = segment.url->toString();
        // Segments hold [start, end), while sliced takes a start and a length, hence the
        // difference.
        result.push_back({notes.sliced(segment.start, segment.end - segment.start), url});
    }
    return result;
}

ShownSegment plain(const QString& text)
{
    return {text, std::nullopt};
}

ShownSegment link(const QString& text)
{
    // A link's expected address is its own text. The capital-scheme case spells out its pair
    // because the address comes back with a lower-case scheme and host.
    return {text, text};
}

TEST(ConversationNotesSegmentsTest, WebAddressesBecomeLinksAndEverythingElseStaysPlain)
{
    struct Case
    {
        const char* name;
        QString notes;
        std::vector<ShownSegment> segments;
    };
    const std::vector<Case> cases = {
        {"empty notes", u""_s, {}},
        {"no address", u"just words"_s, {plain(u"just words"_s)}},
        {"closing parenthesis and full stop follow the address once",
         u"(see https://a.b/c)."_s,
         {plain(u"(see "_s), link(u"https://a.b/c"_s), plain(u")."_s)}},
        {"capital scheme", u"HTTPS://X.Y"_s, {{u"HTTPS://X.Y"_s, u"https://x.y"_s}}},
        {"notes end inside a link",
         u"at http://host/path?q=1"_s,
         {plain(u"at "_s), link(u"http://host/path?q=1"_s)}},
        {"every closing mark is stripped",
         u"http://a.b/x.,;:!?)]}"_s,
         {link(u"http://a.b/x"_s), plain(u".,;:!?)]}"_s)}},
        {"an address stops at white space and at <",
         u"http://a.b/1 x\thttp://c.d<e"_s,
         {link(u"http://a.b/1"_s), plain(u" x\t"_s), link(u"http://c.d"_s), plain(u"<e"_s)}},
        {"two addresses side by side on lines",
         u"http://a.b\nhttps://c.d/"_s,
         {link(u"http://a.b"_s), plain(u"\n"_s), link(u"https://c.d/"_s)}},
        {"no host leaves the match plain, punctuation included",
         u"see http://)."_s,
         {plain(u"see "_s), plain(u"http://)."_s)}},
        {"a bad port leaves the match plain",
         u"http://a.b:99999x/ ok"_s,
         {plain(u"http://a.b:99999x/"_s), plain(u" ok"_s)}},
        {"other schemes are text", u"ftp://a.b file:///etc"_s, {plain(u"ftp://a.b file:///etc"_s)}},
        {"an address inside a word still starts at its scheme",
         u"xhttp://a.b"_s,
         {plain(u"x"_s), link(u"http://a.b"_s)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(c.notes), c.segments) << c.name;
}

TEST(ConversationNotesSegmentsTest, SegmentsCoverTheNotesInOrderWithoutGaps)
{
    // Mixes links with trailing punctuation, one inside parentheses, a match with no host, and a
    // link at the very end, so every kind of segment boundary is crossed.
    const QString notes = u"a http://x.y/1, b (https://q.r) http://) c https://z.w"_s;
    qsizetype covered = 0;
    for (const ConversationNotesSegment& segment : conversationNotesSegments(notes)) {
        // Each segment must start where the previous one ended and be non-empty, and the last must
        // end at the notes' size.
        EXPECT_EQ(segment.start, covered);
        EXPECT_LT(segment.start, segment.end);
        covered = segment.end;
    }
    EXPECT_EQ(covered, notes.size());
}

struct RunCase
{
    const char* name;
    QList<TextMatchHighlight> highlights;
    QList<ConversationNotesRun> runs;
};

TEST(ConversationNotesRunsTest, MatchesArePaintedPerSegmentAndKeepTheLinkStyle)
{
    // "see " [0, 4), link "http://a.b" [4, 14), " end" [14, 18).
    const QString notes = u"see http://a.b end"_s;
    // match is the colour expected for a highlight flagged false, and current is the colour for
    // one flagged true.
    constexpr QRgb match = 0xC9FFF0A8;
    constexpr QRgb current = 0xD7FFD24D;
    const auto text = [](qsizetype start, qsizetype length) {
        return ConversationNotesRun{start, length, false, std::nullopt};
    };
    const auto linkRun = [](qsizetype start, qsizetype length) {
        return ConversationNotesRun{start, length, true, std::nullopt};
    };
    const auto painted = [](qsizetype start, qsizetype length, bool isLink, QRgb color) {
        return ConversationNotesRun{start, length, isLink, color};
    };
    // Highlights are written as [start, end) while runs are start and length. For example, [2, 8)
    // gives painted(2, 2) over "e " and painted(4, 4) over the first four link characters, then
    // linkRun(8, 6) for the rest of the link.
    const std::vector<RunCase> cases = {
        {"no matches", {}, {text(0, 4), linkRun(4, 10), text(14, 4)}},
        {"across the end of the text and the start of the link",
         {{{2, 8}}},
         {text(0, 2), painted(2, 2, false, match), painted(4, 4, true, match), linkRun(8, 6),
          text(14, 4)}},
        {"across all three segments",
         {{{1, 16}, true}},
         {text(0, 1), painted(1, 3, false, current), painted(4, 10, true, current),
          painted(14, 2, false, current), text(16, 2)}},
        {"overlap is trimmed inside a segment, not dropped",
         {{{5, 9}}, {{7, 12}, true}},
         {text(0, 4), linkRun(4, 1), painted(5, 4, true, match), painted(9, 3, true, current),
          linkRun(12, 2), text(14, 4)}},
        {"a match inside an earlier one adds nothing",
         {{{4, 14}}, {{6, 8}, true}},
         {text(0, 4), painted(4, 10, true, match), text(14, 4)}},
        {"empty and out-of-range matches add nothing",
         {{{3, 3}}, {{40, 50}}, {{-5, -1}}},
         {text(0, 4), linkRun(4, 10), text(14, 4)}},
        {"a match past the end is cut at the end",
         {{{16, 99}}},
         {text(0, 4), linkRun(4, 10), text(14, 2), painted(16, 2, false, match)}},
    };
    const QList<ConversationNotesSegment> segments = conversationNotesSegments(notes);
    for (const RunCase& c : cases)
        EXPECT_EQ(conversationNotesRuns(segments, c.highlights, notes), c.runs) << c.name;
}

TEST(ConversationNotesDoubleClickTest, TwoPrimaryPressesCloseInTimeAndPlaceMakeADoubleClick)
{
    struct Press
    {
        Qt::MouseButtons buttons;
        std::chrono::milliseconds time;
        QPointF position;
        bool isDouble;
    };
    struct Case
    {
        const char* name;
        std::vector<Press> presses;
    };
    const QPointF origin(10, 10);
    // Both limits are inclusive. 300 ms and a distance of 100 px count as a double click, since
    // (70, 90) lies 60 and 80 px from (10, 10), which is exactly 100. 301 ms or 101 px do not.
    const std::vector<Case> cases = {
        {"300 ms apart",
         {{Qt::LeftButton, 0ms, origin, false}, {Qt::LeftButton, 300ms, origin, true}}},
        {"301 ms apart",
         {{Qt::LeftButton, 0ms, origin, false}, {Qt::LeftButton, 301ms, origin, false}}},
        {"100 px apart",
         {{Qt::LeftButton, 0ms, origin, false}, {Qt::LeftButton, 10ms, {70, 90}, true}}},
        {"101 px apart",
         {{Qt::LeftButton, 0ms, origin, false}, {Qt::LeftButton, 10ms, {111, 10}, false}}},
        {"a slow pair leaves the second as a new first press",
         {{Qt::LeftButton, 0ms, origin, false},
          {Qt::LeftButton, 400ms, origin, false},
          {Qt::LeftButton, 500ms, origin, true}}},
        {"three quick presses make one double click and a new first press",
         {{Qt::LeftButton, 0ms, origin, false},
          {Qt::LeftButton, 100ms, origin, true},
          {Qt::LeftButton, 200ms, origin, false},
          {Qt::LeftButton, 300ms, origin, true}}},
        {"other buttons are ignored and leave the first press recorded",
         {{Qt::LeftButton, 0ms, origin, false},
          {Qt::RightButton, 50ms, origin, false},
          {Qt::LeftButton | Qt::RightButton, 60ms, origin, false},
          {Qt::LeftButton, 100ms, origin, true}}},
        {"a right click never starts a pair",
         {{Qt::RightButton, 0ms, origin, false}, {Qt::LeftButton, 100ms, origin, false}}},
    };
    for (const Case& c : cases) {
        // A fresh rule for each case, so a press left from one table cannot pair with the next.
        ConversationNotesDoubleClick rule;
        int index = 0;
        for (const Press& p : c.presses) {
            EXPECT_EQ(rule.press(p.buttons, p.time, p.position), p.isDouble)
                << c.name << ", press " << index;
            ++index;
        }
    }
}

} // namespace
} // namespace vellora
