#pragma once

#include <QString>
#include <QStringList>

namespace vellora {

// The text form of a prompt's tag list in the tag editors: names separated by a comma and a
// space; read back at every comma and every line feed.
namespace TagEditorTextCodec {

// Each name in its comparable form, empty ones dropped, joined with ", ".
QString format(const QStringList& names);
// The pieces between commas and line feeds in their comparable form, empty ones dropped, in the
// order of the text. Duplicates stay: the tag store drops them by normalised name.
QStringList parse(const QString& text);

} // namespace TagEditorTextCodec

} // namespace vellora
