#pragma once

#include <QFuture>
#include <QString>

#include <optional>

class QFileDialog;

namespace vellora {

// Opens `dialog` without a nested event loop and answers with its first chosen path, or
// nothing when the user cancels. The dialog deletes itself once answered. When it goes without
// an answer (its parent window closed it), the future ends cancelled, so that nobody waits on a
// picker whose window is gone.
QFuture<std::optional<QString>> openForOneAnswer(QFileDialog* dialog);

} // namespace vellora
