/*
 * Wraps HTML-escaped text in a pre-wrap span so markup shows literally; empty text yields none.
 */
#include "presentation/widgets/plain_text_tool_tip.h"

namespace vellora {

QString plainTextToolTip(const QString& text)
{
    if (text.isEmpty())
        return {};
    return QStringLiteral("<span style=\"white-space: pre-wrap\">") + text.toHtmlEscaped() +
           QStringLiteral("</span>");
}

} // namespace vellora
