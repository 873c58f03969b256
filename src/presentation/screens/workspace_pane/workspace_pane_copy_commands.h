#pragma once

#include "core/prompt_target.h"
#include "domain/models/dialog_list_item.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace vellora {

struct AppThemeData;
struct WorkspacePaneInputs;
struct WorkspacePaneServices;
class WorkspacePaneQueries;

// Where the copies meet the pane's widgets.
struct WorkspacePaneCopyView
{
    // The composer's text field has the focus: a copy then takes the composer's text.
    std::function<bool()> composerHasFocus;
    // Where the target menu of a composer copy opens; none while the composer is hidden.
    std::function<QWidget*()> composerAnchor;
    // Where the target menu of a prompt's copy opens; none: it does not open.
    std::function<QWidget*(const QString& dialogId)> promptAnchor;
};

// The pane's copies to an outside tool: of a prompt on the timeline, of the open prompt or of
// the composer's text, to the chosen target or through the target menu. Each copy goes through
// the one copy routine, tells the screen the target it used, and moves an open prompt on to
// executing when the user asked for that.
class WorkspacePaneCopyCommands final : public QObject
{
    Q_OBJECT

public:
    // All references must outlive the commands; `inputs` and `theme` are read at each copy.
    WorkspacePaneCopyCommands(const WorkspacePaneServices& services,
                              const WorkspacePaneInputs& inputs, const AppThemeData& theme,
                              const WorkspacePaneQueries& queries, WorkspacePaneCopyView view,
                              QObject* parent = nullptr);

    // The composer's text while it has the focus, else the open prompt, to the chosen target.
    void copyPrimary();
    // The same through the target menu.
    void openCopyTargetMenu();
    // A prompt of the shown task; a target from a menu starts a two-step copy over.
    void copyDialog(const QString& dialogId, std::optional<PromptTarget> chosenTarget = {});
    void copyComposer();
    void copyComposerToTarget(PromptTarget target);

private:
    void copyDialogItem(const DialogListItem& item, bool resetCopyCycle = false,
                        std::optional<PromptTarget> targetOverride = std::nullopt);
    void copyComposerWithTarget(PromptTarget target, bool resetCopyCycle = false);
    void copySnapshot(const QString& dialogId, const QString& text, PromptTarget target,
                      bool resetCopyCycle, std::optional<QString> statusBeforeCopy);
    std::optional<DialogListItem> openDialogItem() const;

    const WorkspacePaneServices& m_services;
    const WorkspacePaneInputs& m_inputs;
    const AppThemeData& m_theme;
    const WorkspacePaneQueries& m_queries;
    WorkspacePaneCopyView m_view;
};

} // namespace vellora
