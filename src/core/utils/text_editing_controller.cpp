/*
 * Holds a field's text and selection. setText and setSelection both go through setValue, which
 * clamps the offsets to the text and emits changed only when the stored state actually differs.
 */
#include "core/utils/text_editing_controller.h"

#include <algorithm>

namespace vellora {

TextEditingController::TextEditingController(QObject* parent)
    : QObject(parent)
{}

void TextEditingController::setText(const QString& text)
{
    setValue(text, text.size(), text.size());
}

void TextEditingController::setValue(const QString& text, qsizetype selectionStart,
                                     qsizetype selectionEnd)
{
    const qsizetype start = std::clamp<qsizetype>(selectionStart, 0, text.size());
    const qsizetype end = std::clamp<qsizetype>(selectionEnd, 0, text.size());
    // The comparison runs after clamping. So offsets 5 and 9 on a 3-unit text whose selection is
    // already 3, 3 emit nothing.
    if (text == m_text && start == m_selectionStart && end == m_selectionEnd)
        return;
    m_text = text;
    m_selectionStart = start;
    m_selectionEnd = end;
    emit changed();
}

void TextEditingController::setSelection(qsizetype selectionStart, qsizetype selectionEnd)
{
    setValue(m_text, selectionStart, selectionEnd);
}

} // namespace vellora
