#pragma once

#include "domain/models/rows/attachment.h"

#include <QObject>
#include <QString>

#include <functional>

class QPoint;
class QWidget;

namespace vellora {

struct AppThemeData;
class DialogCard;
struct WorkspacePaneServices;
class WorkspacePaneQueries;

// Where the prompt commands meet the pane.
struct WorkspacePanePromptView
{
    // The context of the menus and sheets; the snippet library opens over its window.
    QWidget& context;
    // A prompt's card on the timeline; none while it is not built.
    std::function<DialogCard*(const QString& dialogId)> card;
    // Where a menu opens when the prompt's card is not shown.
    std::function<QWidget*()> fallbackAnchor;
};

// What the pane does to the prompts of the shown task, from their cards or by keyboard: their
// status, order, tags, attachments and version history, deleting one, and the snippet library
// that inserts into the composer. A choice made in a menu that fails ends in an error toast.
class WorkspacePanePromptCommands final : public QObject
{
    Q_OBJECT

public:
    // All references must outlive the commands; `theme` is read whenever a menu opens.
    WorkspacePanePromptCommands(const WorkspacePaneServices& services, const AppThemeData& theme,
                                const WorkspacePaneQueries& queries, WorkspacePanePromptView view,
                                QObject* parent = nullptr);

    void setDialogStatus(const QString& dialogId, const QString& status);
    void showStatusMenu(const QString& dialogId, const QPoint& globalPosition,
                        const QString& currentStatus);
    void moveDialog(const QString& dialogId, bool up);
    void removeTag(const QString& dialogId, const QString& tagName);
    void removeAttachment(const Attachment& attachment);
    void deleteDialog(const QString& dialogId);
    void showVersionHistory(const QString& dialogId);
    // The version history of the prompt open in the composer.
    void openVersionHistory();
    // The reorder menu of the prompt open in the composer, its first enabled row focused.
    void openDialogReorderMenu();
    void openSnippetLibrary();

private:
    // Runs a choice made in a menu; a failure is reported with an error toast.
    void runMenuChoice(const QString& failure, const std::function<void()>& choice);
    void showToast(const QString& message, bool success) const;

    const WorkspacePaneServices& m_services;
    const AppThemeData& m_theme;
    const WorkspacePaneQueries& m_queries;
    WorkspacePanePromptView m_view;
};

} // namespace vellora
