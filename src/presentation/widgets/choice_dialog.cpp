/*
 * Builds a modal choice: a heading, a selectable plain-text body and a right-aligned row of
 * buttons, then presents the dialog inside `context`'s window and returns a future of the answer.
 * Each button's click stores its index in shared state and accepts the dialog. The dialog's
 * `finished` signal turns that into the one result of a promise. Any close that is not an accept,
 * such as a reject, yields no index.
 */
#include "presentation/widgets/choice_dialog.h"

#include "presentation/widgets/dialog_parts.h"
#include "presentation/widgets/in_window_dialog_layer.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPromise>
#include <QPushButton>

#include <memory>

namespace vellora {

QFuture<std::optional<int>> showChoiceDialog(QWidget& context, const ChoiceDialogContent& content)
{
    auto* dialog = new QDialog;
    dialog->setObjectName(content.objectName);
    dialog->setAccessibleName(content.title);
    QVBoxLayout* column = dialogColumn(*dialog, 14);
    column->addWidget(dialogHeading(content.title, dialog));
    auto* body = new QLabel(content.body, dialog);
    body->setObjectName(content.objectName + QStringLiteral("Body"));
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setMinimumWidth(360);
    body->setMaximumWidth(460);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(body);

    // Shared because the button lambdas and the `finished` lambda outlive this function.
    auto chosen = std::make_shared<std::optional<int>>();
    auto* row = new QHBoxLayout;
    // The stretch before the buttons pushes them to the right edge, kept in the order given.
    row->addStretch(1);
    for (int index = 0; index < int(content.buttons.size()); ++index) {
        const ChoiceDialogButton& choice = content.buttons[std::size_t(index)];
        QPushButton* button = dialogActionButton(choice.label, choice.kind, dialog);
        button->setObjectName(choice.objectName);
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, chosen, index] {
            *chosen = index;
            dialog->accept();
        });
        row->addWidget(button);
    }
    column->addLayout(row);

    // The promise is started before its future is taken, so the caller sees a running future until
    // the dialog closes.
    auto answer = std::make_shared<QPromise<std::optional<int>>>();
    answer->start();
    // Every way of closing answers, and only once.
    QObject::connect(dialog, &QDialog::finished, dialog, [answer, chosen](int result) {
        // Only an accept carries the stored index; a rejection answers none even if an index had
        // been stored.
        answer->addResult(result == QDialog::Accepted ? *chosen : std::nullopt);
        answer->finish();
    });
    QFuture<std::optional<int>> answered = answer->future();
    InWindowDialogLayer::present(context, dialog);
    return answered;
}

} // namespace vellora
