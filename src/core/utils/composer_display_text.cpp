#include "core/utils/composer_display_text.h"

#include <algorithm>
#include <utility>

namespace vellora {

namespace {

constexpr QChar storedCarriageReturn = u'\r';
constexpr QChar shownLineFeed = u'\n';
constexpr QChar shownFrameMark = QChar::ReplacementCharacter;

// A document character as the shown form has it: its block separator is an LF.
QChar shownCharacter(QChar character)
{
    return character == QChar::ParagraphSeparator ? shownLineFeed : character;
}

bool isCrLfAt(const QString& text, qsizetype offset)
{
    return offset > 0 && offset < text.size() && text.at(offset - 1) == storedCarriageReturn &&
           text.at(offset) == shownLineFeed;
}

} // namespace

ComposerDisplayText::ComposerDisplayText(QString text)
    : m_text(std::move(text))
{
    findCrLfStarts();
}

QString ComposerDisplayText::displayOf(QStringView text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar character = text.at(i);
        switch (character.unicode()) {
        case u'\r':
            if (i + 1 < text.size() && text.at(i + 1) == shownLineFeed)
                ++i;
            shown.append(shownLineFeed);
            break;
        case QChar::ParagraphSeparator:
            shown.append(shownLineFeed);
            break;
        case 0xFDD0:
        case 0xFDD1:
            shown.append(shownFrameMark);
            break;
        default:
            shown.append(character);
        }
    }
    return shown;
}

void ComposerDisplayText::setText(QString text)
{
    m_spares.clear();
    m_text = std::move(text);
    findCrLfStarts();
}

void ComposerDisplayText::findCrLfStarts()
{
    m_crLfStarts.clear();
    for (qsizetype at = m_text.indexOf(u"\r\n"); at >= 0; at = m_text.indexOf(u"\r\n", at + 2))
        m_crLfStarts.append(at);
}

qsizetype ComposerDisplayText::toDisplay(qsizetype offset) const
{
    const qsizetype limited = std::clamp<qsizetype>(offset, 0, m_text.size());
    const auto crLfsBefore = std::lower_bound(m_crLfStarts.cbegin(), m_crLfStarts.cend(), limited) -
                             m_crLfStarts.cbegin();
    return limited - crLfsBefore;
}

TextRange ComposerDisplayText::toDisplay(const TextRange& range) const
{
    return {toDisplay(range.start), toDisplay(range.end)};
}

qsizetype ComposerDisplayText::toText(qsizetype displayPosition) const
{
    const qsizetype limited = std::clamp<qsizetype>(displayPosition, 0, displayLength());
    // The CR LF whose CR is the i-th one is shown at (its offset − i); those shown before the
    // position each add their hidden LF.
    qsizetype low = 0;
    qsizetype high = m_crLfStarts.size();
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        if (m_crLfStarts.at(middle) - middle < limited)
            low = middle + 1;
        else
            high = middle;
    }
    return limited + low;
}

std::optional<ComposerTextSplice>
ComposerDisplayText::spliceFor(qsizetype position, qsizetype removed, QStringView inserted) const
{
    const qsizetype start = std::clamp<qsizetype>(position, 0, displayLength());
    const qsizetype end = std::clamp<qsizetype>(position + removed, start, displayLength());
    const qsizetype textStart = toText(start);
    const qsizetype textEnd = toText(end);
    const QString removedShown =
        displayOf(QStringView(m_text).sliced(textStart, textEnd - textStart));

    qsizetype prefix = 0;
    const qsizetype common = std::min(removedShown.size(), inserted.size());
    while (prefix < common && removedShown.at(prefix) == shownCharacter(inserted.at(prefix)))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < common - prefix &&
           removedShown.at(removedShown.size() - 1 - suffix) ==
               shownCharacter(inserted.at(inserted.size() - 1 - suffix)))
        ++suffix;
    if (prefix == removedShown.size() && prefix == inserted.size())
        return std::nullopt;

    ComposerTextSplice splice;
    splice.start = toText(start + prefix);
    splice.end = toText(end - suffix);
    const QStringView added = inserted.sliced(prefix, inserted.size() - prefix - suffix);
    splice.replacement.reserve(added.size());
    for (const QChar character : added)
        splice.replacement.append(shownCharacter(character));
    return splice;
}

void ComposerDisplayText::replaceText(const ComposerTextSplice& splice)
{
    const qsizetype removed = splice.end - splice.start;
    if (m_text.isDetached() || m_text.size() < reusedBufferLength) {
        m_spares.clear();
        m_text.replace(splice.start, removed, splice.replacement);
        return;
    }
    // The text is shared with the values handed out, so the change needs a second buffer.
    QString next = takeSpareBuffer(m_text.size() - removed + splice.replacement.size());
    const QStringView text(m_text);
    next.append(text.first(splice.start))
        .append(splice.replacement)
        .append(text.sliced(splice.end));
    keepSpareBuffer(std::exchange(m_text, std::move(next)));
}

// A new buffer for a large text costs a page fault per page, tens of milliseconds for a prompt
// of megabytes; so a change writes into the buffer of an earlier text once nobody holds that
// text any more. One buffer may still be held for a while (a save keeps the text it wrote), so
// two are kept, and each with room to spare: a buffer too small for the text grown by a key
// would be allocated anew.
QString ComposerDisplayText::takeSpareBuffer(qsizetype length)
{
    QString buffer;
    const auto unheld = std::find_if(m_spares.begin(), m_spares.end(),
                                     [](const QString& spare) { return spare.isDetached(); });
    if (unheld != m_spares.end()) {
        buffer = std::move(*unheld);
        m_spares.erase(unheld);
    }
    buffer.resize(0);
    if (buffer.capacity() <= length)
        buffer.reserve(length + length / 16);
    return buffer;
}

void ComposerDisplayText::keepSpareBuffer(QString buffer)
{
    m_spares.append(std::move(buffer));
    while (m_spares.size() > keptBufferCount) {
        // A buffer still held elsewhere goes first: it is of no use until it is let go.
        const auto held = std::find_if(m_spares.begin(), m_spares.end(),
                                       [](const QString& spare) { return !spare.isDetached(); });
        m_spares.erase(held != m_spares.end() ? held : m_spares.begin());
    }
}

void ComposerDisplayText::apply(const ComposerTextSplice& splice)
{
    replaceText(splice);
    // A keystroke must not scan the whole prompt: pairs wholly before the change stay, pairs
    // after it move, and only the change and the characters on either side are looked at again.
    const qsizetype delta = splice.replacement.size() - (splice.end - splice.start);
    const qsizetype lookFrom = std::max<qsizetype>(0, splice.start - 1);
    const qsizetype lookTo = splice.start + splice.replacement.size();
    const auto touched = std::lower_bound(m_crLfStarts.begin(), m_crLfStarts.end(), lookFrom);
    const auto after = std::lower_bound(touched, m_crLfStarts.end(), splice.end);
    for (auto it = after; it != m_crLfStarts.end(); ++it)
        *it += delta;
    QList<qsizetype> found;
    for (qsizetype at = lookFrom; at < lookTo; ++at) {
        if (isCrLfAt(m_text, at + 1))
            found.append(at);
    }
    const qsizetype index = touched - m_crLfStarts.begin();
    m_crLfStarts.remove(index, after - touched);
    m_crLfStarts.insert(index, found.size(), 0);
    std::copy(found.cbegin(), found.cend(), m_crLfStarts.begin() + index);
}

bool ComposerDisplayText::joinedLineBreakAround(const ComposerTextSplice& splice) const
{
    return isCrLfAt(m_text, splice.start) ||
           isCrLfAt(m_text, splice.start + splice.replacement.size());
}

} // namespace vellora
