#pragma once

#include <QString>

namespace vellora {

// A tooltip that shows `text` exactly as written. Qt reads any tooltip that looks like markup
// as rich text, so a title such as "<img src=...>" would load and show an image; this one is
// rich text that spells the text out, its spaces and line breaks kept.
QString plainTextToolTip(const QString& text);

} // namespace vellora
