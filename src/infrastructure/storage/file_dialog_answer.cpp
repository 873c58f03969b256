#include "infrastructure/storage/file_dialog_answer.h"

#include <QFileDialog>
#include <QPromise>

#include <memory>

namespace vellora {

QFuture<std::optional<QString>> openForOneAnswer(QFileDialog* dialog)
{
    // Held by the connection alone: when the dialog is destroyed unanswered, the promise dies
    // unfinished, which cancels its future.
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    QFuture<std::optional<QString>> answer = promise->future();
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, promise](int result) {
        // Only an accepted dialog is asked for its files: one that is being destroyed may still
        // report a rejection on its way out.
        const QStringList chosen =
            result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
        promise->addResult(chosen.isEmpty() ? std::nullopt : std::optional(chosen.front()));
        promise->finish();
        dialog->deleteLater();
    });
    dialog->open();
    return answer;
}

} // namespace vellora
