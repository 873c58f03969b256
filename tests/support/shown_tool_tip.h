#pragma once

#include <QString>
#include <QTextDocument>

namespace vellora::test {

// The text a person reads in a tooltip: Qt shows one that looks like markup as rich text.
inline QString shownToolTip(const QString& toolTip)
{
    QTextDocument document;
    if (Qt::mightBeRichText(toolTip))
        document.setHtml(toolTip);
    else
        document.setPlainText(toolTip);
    return document.toPlainText();
}

} // namespace vellora::test
