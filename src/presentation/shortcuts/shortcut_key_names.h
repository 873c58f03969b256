#pragma once

#include <QString>
#include <Qt>

namespace vellora {

// The printed name of a key as a keyboard shows it: "A", "0", "-", "Page Down", "Backspace".
// Empty for keys without a name of their own. Our own table: the toolkit's key sequence texts
// abbreviate ("PgDown") and change with the locale.
QString shortcutKeyLabel(Qt::Key key);

} // namespace vellora
