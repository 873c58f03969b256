#pragma once

#include <QString>

namespace vellora::e2e {

// The accessible names of the editors the tests type into: the composer's placeholder while a
// new prompt is empty, and notepad mode's editor.
inline const QString draftComposer = QStringLiteral("Write the next prompt fragment\u2026");
inline const QString notepadEditor = QStringLiteral("Write a prompt");

} // namespace vellora::e2e
