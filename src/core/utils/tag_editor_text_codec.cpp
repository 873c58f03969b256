/*
 * Turns a tag list into the editor's text and back. Both directions pass every piece through
 * comparableNonEmpty, so each name is normalised and any name that normalises to nothing is
 * dropped.
 */
#include "core/utils/tag_editor_text_codec.h"

#include "core/utils/text_normalizer.h"

namespace vellora::TagEditorTextCodec {

namespace {

QStringList comparableNonEmpty(const QStringList& pieces)
{
    QStringList names;
    for (const QString& piece : pieces) {
        QString name = TextNormalizer::normalizeComparableText(piece);
        if (!name.isEmpty())
            names.append(std::move(name));
    }
    return names;
}

} // namespace

QString format(const QStringList& names)
{
    return comparableNonEmpty(names).join(QStringLiteral(", "));
}

QStringList parse(const QString& text)
{
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        // For example, "a,,b\n" is cut at i = 1, 2, 4 and 5 into "a", "", "b" and "".
        // comparableNonEmpty then drops the empty pieces, leaving a and b.
        if (i == text.size() || text[i] == u',' || text[i] == u'\n') {
            pieces.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    return comparableNonEmpty(pieces);
}

} // namespace vellora::TagEditorTextCodec
