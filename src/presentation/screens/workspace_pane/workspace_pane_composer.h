#pragma once

#include "core/utils/text_range.h"
#include "presentation/screens/workspace_pane/composer_size_state.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace vellora {

class ComposerPanel;
class ComposerTextEditorViewController;
class WorkspacePaneQueries;
struct AppThemeData;
struct WorkspacePaneInputs;
struct WorkspacePaneServices;

// Where the composer meets the rest of the pane.
struct WorkspacePaneComposerView
{
    // The room below the header the pane offers the composer.
    std::function<qreal()> availableHeight;
    // Files dragged over the window would land in the composer.
    std::function<bool()> isDropTargetHovered;
    // Attachments are being imported into the prompt.
    std::function<bool(const QString& dialogId)> isImportingAttachments;
};

// The composer below the timeline: its panel wired to the editing service (keys, undo, tags,
// version checkpoints, what find-in-view hears of its edits), the size it keeps, and what it
// shows of the open prompt.
class WorkspacePaneComposer final : public QObject
{
    Q_OBJECT

public:
    // All references must outlive the composer; `inputs` and `theme` are read at each update.
    // The panel is made without a parent: the pane lays it out.
    WorkspacePaneComposer(const WorkspacePaneServices& services, const WorkspacePaneInputs& inputs,
                          const AppThemeData& theme, WorkspacePaneQueries& queries,
                          WorkspacePaneComposerView view, QObject* parent = nullptr);
    ~WorkspacePaneComposer() override;

    ComposerPanel* panel() const { return m_panel; }
    ComposerSizeState& size() { return m_size; }
    const ComposerSizeState& size() const { return m_size; }

    // Shows the open prompt of the task, or hides the composer without one.
    void update(const QString& conversationId);
    // The text field, while the composer is shown.
    QWidget* input() const;
    bool hasFocus() const;
    // The text field takes the focus after the frame, once the composer is laid out.
    void focusInput();
    // Where the target menu of a composer copy opens: its copy button, else the panel.
    QWidget* copyAnchor() const;
    void revealRange(const TextRange& range);
    void saveVersionCheckpoint();
    // The tags of the open prompt, while the composer is shown.
    void openTagEditor();
    void toggleMinimized();
    void toggleExpanded();

signals:
    // Its size changed; the pane lays out again.
    void sizeChanged();

private:
    void trackQuickSearchTextEdit(const QString& text);
    void applyResize(const ComposerResizeResult& result);
    int attachmentCount(const std::optional<QString>& dialogId);

    const WorkspacePaneServices& m_services;
    const WorkspacePaneInputs& m_inputs;
    const AppThemeData& m_theme;
    WorkspacePaneQueries& m_queries;
    WorkspacePaneComposerView m_view;
    ComposerPanel* m_panel = nullptr;
    std::unique_ptr<ComposerTextEditorViewController> m_viewController;
    ComposerSizeState m_size;
};

} // namespace vellora
