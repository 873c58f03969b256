#pragma once

#include "core/utils/text_editing_value.h"

#include <QList>
#include <QObject>

#include <optional>
#include <vector>

namespace vellora {

// One piece of the composer's text as the editor field draws it: a stretch of plain text, or a
// single tab drawn as a blank box up to the next tab stop.
struct ComposerTextSegment
{
    qsizetype from = 0;
    qsizetype to = 0;
    // ARGB background of a search match; none outside matches.
    std::optional<quint32> background;
    bool underlined = false;
    // For a tab: the box's width in space widths (1 to the tab width); 0 for text.
    int tabSpaces = 0;

    bool operator==(const ComposerTextSegment& other) const = default;
};

// The text model behind the composer (and notepad mode's editors): the field's value plus the
// search matches painted over it. Tabs stay real tab characters in the text; the field draws
// them as stops every `tabWidth` columns.
class ComposerTextController : public QObject
{
    Q_OBJECT

public:
    static constexpr int tabWidth = 4;
    static constexpr quint32 matchBackground = 0xC9FFF0A8;
    static constexpr quint32 activeMatchBackground = 0xD7FFD24D;
    static constexpr quint32 touchedMatchBackground = 0xC9FFCC80;
    static constexpr quint32 activeTouchedMatchBackground = 0xD7FF9F43;

    explicit ComposerTextController(QObject* parent = nullptr);

    const TextEditingValue& value() const { return m_value; }
    const QString& text() const { return m_value.text; }
    const TextSelection& selection() const { return m_value.selection; }
    // Emits changed() when the value differs from the current one.
    void setValue(const TextEditingValue& value);

    // Clamps the offset into the text and collapses the selection there, unless it already is.
    void moveCaretTo(qsizetype offset);

    const QList<TextRange>& highlightRanges() const { return m_highlightRanges; }
    // Per range: an edit touched the match since the search ran.
    const QList<bool>& highlightFlags() const { return m_highlightFlags; }
    std::optional<int> activeHighlightIndex() const { return m_activeHighlightIndex; }
    // Replaces the matches unless they are the same; emits highlightsChanged() only with
    // `notify`.
    void setSearchHighlights(const QList<TextRange>& ranges, std::optional<int> activeIndex,
                             const QList<bool>& flags, bool notify);

    // The pieces the field draws, in text order, covering the whole text. The composing range
    // is underlined only when `showComposing` and it is a valid range of this text.
    std::vector<ComposerTextSegment> segments(bool showComposing) const;

signals:
    void changed();
    void highlightsChanged();

private:
    TextEditingValue m_value;
    QList<TextRange> m_highlightRanges;
    QList<bool> m_highlightFlags;
    std::optional<int> m_activeHighlightIndex;
};

// The segments of `value` with the given matches (see ComposerTextController::segments).
std::vector<ComposerTextSegment> composerTextSegments(const TextEditingValue& value,
                                                      bool showComposing,
                                                      const QList<TextRange>& highlightRanges,
                                                      const QList<bool>& highlightFlags,
                                                      std::optional<int> activeHighlightIndex);

} // namespace vellora
