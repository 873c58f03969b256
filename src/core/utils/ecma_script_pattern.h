#pragma once

#include <QString>

#include <optional>

namespace vellora {

// Turns a regular expression written for ECMAScript with the Unicode flag into a PCRE2 pattern
// that matches the same way under multi-line and dot-all semantics, for a QRegularExpression
// compiled with DotMatchesEverythingOption only (no MultilineOption, no Unicode properties):
// - "^" and "$" hold at the start and end of the text and beside CR, LF, U+2028 and U+2029;
// - "\d", "\w" and "\b" are ASCII, "\s" is ECMAScript's white space and line terminators;
// - "[]" matches nothing and "[^]" any code point; a back-reference to a group that has not
//   taken part matches the empty text.
// None when the pattern is not valid ECMAScript in Unicode mode ("\a", a lone "{", a quantified
// lookahead, a reference to a group that does not exist, ...), even where PCRE2 would take it.
std::optional<QString> translateEcmaScriptPattern(const QString& pattern);

} // namespace vellora
