/*
 * Runs the rename and delete flows as in-window dialogs and turns their answers into a QFuture.
 * Each flow starts a shared QPromise when it begins. The dialog that closes last finishes it once,
 * with a value or with none. The connected lambdas hold the promise after the function has
 * returned. An empty project list skips the dialogs and shows a notice that completes with none.
 * Deletion chains a selection dialog into a confirmation dialog and passes the same promise from
 * the first to the second.
 */
#include "presentation/screens/workspace_pane/project_flows.h"

#include "presentation/screens/workspace_pane/delete_confirmation_dialog.h"
#include "presentation/screens/workspace_pane/project_deletion_selection_dialog.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/widgets/dialog_parts.h"
#include "presentation/widgets/in_window_dialog_layer.h"

#include <QDialog>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace vellora {

namespace {

// A title, one line and "Close".
class ProjectFlowNoticeDialog final : public QDialog
{
public:
    // Close accepts. Callers listen to finished, not to the result, so every way of closing counts
    // the same.
    ProjectFlowNoticeDialog(const QString& title, const QString& message, const QString& key)
    {
        setObjectName(key);
        setWindowTitle(title);
        auto* close = dialogActionButton(QStringLiteral("Close"), AppStyleClass::textButton, this);
        connect(close, &QPushButton::clicked, this, &QDialog::accept);
        QVBoxLayout* column = dialogColumn(*this, 20);
        column->addWidget(selectableDialogTexts(title, message, 0, this));
        column->addLayout(dialogActionRow({close}));
        close->setFocus();
    }
};

// The promise is held through a shared_ptr so the lambdas that outlive this call can finish it. It
// is started at once, so its future counts as running until answer finishes it.
template<typename T>
std::shared_ptr<QPromise<std::optional<T>>> startedAnswer()
{
    auto promise = std::make_shared<QPromise<std::optional<T>>>();
    promise->start();
    return promise;
}

// Adds the flow's single result and then finishes, so a future waiting on it sees exactly one
// value. Each flow calls this once per promise.
template<typename T>
void answer(QPromise<std::optional<T>>& promise, const std::optional<T>& value)
{
    promise.addResult(value);
    promise.finish();
}

// The notice of an empty list; the flow completes with none once it has closed.
template<typename T>
QFuture<std::optional<T>> showEmptyNotice(QWidget& context, const QString& title,
                                          const QString& message, const QString& key)
{
    auto promise = startedAnswer<T>();
    auto* notice = new ProjectFlowNoticeDialog(title, message, key);
    // The notice is the connection's context, so the connection ends with the notice. Whatever the
    // notice's result, the flow completes with none.
    QObject::connect(notice, &QDialog::finished, notice,
                     [promise] { answer<T>(*promise, std::nullopt); });
    InWindowDialogLayer::present(context, notice);
    return promise->future();
}

void askToConfirmDeletion(QWidget& context, const Project& project, const AppThemeData& theme,
                          std::shared_ptr<QPromise<std::optional<Project>>> promise)
{
    auto* confirmation =
        new DeleteConfirmationDialog(QStringLiteral("Delete project"),
                                     projectDeleteConfirmationMessage(project.name, theme), theme);
    confirmation->setObjectName(QStringLiteral("deleteProjectConfirmationDialog"));
    confirmation->deleteButton()->setObjectName(QStringLiteral("deleteProjectConfirmationButton"));
    // project is captured by value, so the answer does not depend on the selection dialog that
    // handed it over. Yes gives that copy and no gives none.
    QObject::connect(confirmation, &DeleteConfirmationDialog::answered, confirmation,
                     [promise, project](bool confirmed) {
                         answer<Project>(*promise,
                                         confirmed ? std::optional(project) : std::nullopt);
                     });
    InWindowDialogLayer::present(context, confirmation);
}

} // namespace

QFuture<std::optional<ProjectRenameRequest>>
showProjectRenameFlow(QWidget& context, const std::optional<QString>& initialProjectId,
                      const std::vector<Project>& projects)
{
    // With no projects the rename dialog is never built; its constructor asserts on an empty list.
    if (projects.empty()) {
        return showEmptyNotice<ProjectRenameRequest>(
            context, QStringLiteral("Rename project"),
            QStringLiteral("No custom projects are available to rename."),
            QStringLiteral("renameProjectEmptyDialog"));
    }
    auto promise = startedAnswer<ProjectRenameRequest>();
    auto* dialog = new ProjectRenameDialog(projects, initialProjectId);
    // The dialog sends answered once, when it finishes, and the request or none goes through
    // unchanged.
    QObject::connect(dialog, &ProjectRenameDialog::answered, dialog,
                     [promise](const std::optional<ProjectRenameRequest>& request) {
                         answer(*promise, request);
                     });
    InWindowDialogLayer::present(context, dialog);
    return promise->future();
}

QFuture<std::optional<Project>> showProjectDeletionFlow(QWidget& context,
                                                        const std::vector<Project>& projects,
                                                        const AppThemeData& theme)
{
    // An empty list is handled here because the selection dialog asserts on one.
    if (projects.empty()) {
        return showEmptyNotice<Project>(
            context, QStringLiteral("Delete project"),
            QStringLiteral("No custom projects are available to delete."),
            QStringLiteral("deleteProjectEmptyDialog"));
    }
    auto promise = startedAnswer<Project>();
    auto* selection = new ProjectDeletionSelectionDialog(projects);
    // shown becomes null if context is destroyed while the selection is open, so the check below
    // never touches a deleted widget. theme is captured by value, which keeps the colours from the
    // moment the flow started.
    QObject::connect(selection, &ProjectDeletionSelectionDialog::answered, selection,
                     [promise, shown = QPointer<QWidget>(&context),
                      theme](const std::optional<Project>& project) {
                         // The question only makes sense while the view that asked is still there.
                         if (!project || !shown || !shown->isVisible()) {
                             answer<Project>(*promise, std::nullopt);
                             return;
                         }
                         // The promise goes on to the confirmation, which finishes it. On this
                         // path nothing finishes it here.
                         askToConfirmDeletion(*shown, *project, theme, promise);
                     });
    InWindowDialogLayer::present(context, selection);
    return promise->future();
}

} // namespace vellora
