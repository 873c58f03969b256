#pragma once

#include "core/utils/text_range.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace vellora {

// One change of a text: [start, end) replaced by `replacement`.
struct ComposerTextSplice
{
    qsizetype start = 0;
    qsizetype end = 0;
    QString replacement;

    bool operator==(const ComposerTextSplice& other) const = default;
};

// The composer's stored text beside the form a text document shows. A document turns every
// line break (CR LF, lone CR, LF, U+2029) into one block separator and takes the frame marks
// U+FDD0 and U+FDD1 as breaks too, so it cannot hold the stored text as it is. The shown form
// has one LF per break and U+FFFD for a frame mark; every other character (U+2028, NUL, tabs,
// lone surrogates) stays, so positions differ only by the CR of each CR LF. This keeps the
// stored text exact and maps positions and edits between the two.
class ComposerDisplayText
{
public:
    explicit ComposerDisplayText(QString text = {});

    // The shown form of a text (see the class comment).
    static QString displayOf(QStringView text);

    const QString& text() const { return m_text; }
    void setText(QString text);
    qsizetype displayLength() const { return m_text.size() - m_crLfStarts.size(); }

    // The shown position of a text offset (limited to the text); an offset between CR and LF
    // is the position of their break.
    qsizetype toDisplay(qsizetype offset) const;
    TextRange toDisplay(const TextRange& range) const;
    // The text offset of a shown position (limited to the shown text); a break shown for
    // CR LF starts at its CR.
    qsizetype toText(qsizetype displayPosition) const;

    // The change of the text that a change of the shown form makes: shown positions
    // [position, position + removed) replaced by `inserted` (the document's characters, where a
    // block separator may be U+2029). Characters the change left as they were are not part of
    // the splice, so a CR LF or a NUL it only passed over keeps its stored form. None when
    // nothing changed.
    std::optional<ComposerTextSplice> spliceFor(qsizetype position, qsizetype removed,
                                                QStringView inserted) const;
    void apply(const ComposerTextSplice& splice);
    // True when the text shows fewer breaks than `splice`'s shown form had: a CR just before
    // the splice and an LF just after it became one CR LF. Asked after apply().
    bool joinedLineBreakAround(const ComposerTextSplice& splice) const;

private:
    // From this length on a change writes into a kept buffer (see replaceText).
    static constexpr qsizetype reusedBufferLength = 1 << 16;

    // How many buffers of earlier texts are kept for the next changes.
    static constexpr qsizetype keptBufferCount = 2;

    void replaceText(const ComposerTextSplice& splice);
    QString takeSpareBuffer(qsizetype length);
    void keepSpareBuffer(QString buffer);
    void findCrLfStarts();

    QString m_text;
    // Buffers of the texts before the last changes of a large text, written by the next ones.
    QList<QString> m_spares;
    // Offsets of the CR of every CR LF, ascending.
    QList<qsizetype> m_crLfStarts;
};

} // namespace vellora
