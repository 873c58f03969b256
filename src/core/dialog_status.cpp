/*
 * Keeps the fixed list of dialog statuses, with a label, a summary rank and a colour for each
 * position. Ordering, cycling and display text are all derived from that list. An unknown status
 * takes the rank and colour of the open entry.
 */
#include "core/dialog_status.h"

#include "core/utils/text_normalizer.h"

#include <array>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

struct StatusInfo
{
    QStringView label;
    int summaryRank;
    quint32 color;
};

// Indexed by canonical position.
constexpr std::array<StatusInfo, 5> statusInfos{{
    {u"Draft", 2, 0xFF4B5563},
    {u"Open", 1, 0xFF2563EB},
    {u"Executing", 0, 0xFFEAB308},
    {u"Done", 3, 0xFF167A45},
    {u"Rejected", 4, 0xFFDC2626},
}};
constexpr qsizetype openPosition = 1;

const StatusInfo& infoOf(const QString& status)
{
    // An unknown status gives index -1 and falls back to Open's entry, so statusInfos must stay in
    // the same order as all().
    const qsizetype position = DialogStatus::all().indexOf(status);
    return statusInfos[static_cast<size_t>(position < 0 ? openPosition : position)];
}

bool isLabelSeparator(QChar ch)
{
    return ch == u'_' || TextNormalizer::isRunWhitespace(ch.unicode());
}

} // namespace

const QStringList& DialogStatus::all()
{
    static const QStringList statuses{draft, open, executing, done, rejected};
    return statuses;
}

bool DialogStatus::isKnown(const QString& status)
{
    return all().contains(status);
}

QString DialogStatus::summarize(const QStringList& statuses)
{
    // An empty list summarises to draft. Otherwise the lowest summary rank wins and the earliest
    // entry wins ties. For example, statuses at the Draft and Executing positions (ranks 2 and 0)
    // give the Executing one. An unknown text ranks as Open, 1, and can itself be returned.
    if (statuses.isEmpty())
        return draft;
    const QString* best = &statuses.front();
    int bestRank = infoOf(*best).summaryRank;
    for (const QString& status : statuses) {
        const int rank = infoOf(status).summaryRank;
        if (rank < bestRank) {
            best = &status;
            bestRank = rank;
        }
    }
    return *best;
}

QString DialogStatus::next(const QString& status)
{
    const qsizetype position = all().indexOf(status);
    // An unknown status restarts at open. The last status wraps round to the first through the
    // modulo.
    if (position < 0)
        return open;
    return all().at((position + 1) % all().size());
}

QString DialogStatus::displayLabel(const QString& status)
{
    const qsizetype position = all().indexOf(status);
    if (position >= 0)
        return statusInfos[static_cast<size_t>(position)].label.toString();

    // An unknown text is split on underscores and whitespace runs, and each word is lowercased,
    // then capitalised. For example, "in_review" gives "In Review".
    QStringList words;
    qsizetype index = 0;
    while (index < status.size()) {
        while (index < status.size() && isLabelSeparator(status[index]))
            ++index;
        const qsizetype start = index;
        while (index < status.size() && !isLabelSeparator(status[index]))
            ++index;
        // Separator runs produce no empty words. At the end of the text, this continue ends the
        // loop.
        if (index == start)
            continue;
        QString word = TextNormalizer::toLowerFull(status.sliced(start, index - start));
        word[0] = word[0].toUpper();
        words.append(word);
    }
    // An empty text, or one made only of separators, comes back unchanged.
    if (words.isEmpty())
        return status;
    return words.join(u' ');
}

quint32 DialogStatus::colorOf(const QString& status)
{
    return infoOf(status).color;
}

} // namespace vellora
