#pragma once

#include "core/target_platform.h"
#include "presentation/shortcuts/workspace_app_shortcuts.h"
#include "presentation/shortcuts/workspace_shortcut_guide_row.h"

#include <QString>
#include <QWidget>

namespace vellora {

struct AppThemeData;
class CentredText;
class EmptyStateBadge;
class WorkspaceShortcutGuideGroup;

enum class WorkspaceConversationEmptyStateVariant
{
    noSelection,
    emptyConversation,
};

// What the empty pane says in each case.
struct WorkspaceConversationEmptyPresentation
{
    QString badgeLabel;
    QString title;
    QString message;
    QString icon;

    static const WorkspaceConversationEmptyPresentation&
    of(WorkspaceConversationEmptyStateVariant variant);
};

// What the workspace pane shows when no task is selected or the selected task has no prompts
// yet: a badge, a title and a message in a centred column; without a selection, keyboard hints
// under them. A pane too short for the column clips it at the bottom; a pane of no height shows
// nothing.
class WorkspaceConversationEmptyState final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxColumnWidth = 380;

    explicit WorkspaceConversationEmptyState(WorkspaceConversationEmptyStateVariant variant,
                                             QWidget* parent = nullptr);

    WorkspaceConversationEmptyStateVariant variant() const { return m_variant; }
    void setVariant(WorkspaceConversationEmptyStateVariant variant);
    void setTheme(const AppThemeData& theme);

    // The keyboard hints under the message, shown by the no-selection variant only: the double
    // press of Control that lists the main view's shortcuts, then the shortcut of notepad mode
    // from `bindings` (the screen's global ones), with its current enabled state.
    void setShortcutBindings(const WorkspaceShortcutBindings& bindings,
                             TargetPlatform platform = currentTargetPlatform());
    // The hints built from the last bindings (at first, from none: the Control row alone).
    const WorkspaceShortcutGuideGroup* shortcutHints() const { return m_hints; }

    QString badgeLabel() const;
    QString title() const;
    QString message() const;
    // Whether the column is shown at all (not at zero height).
    bool isContentShown() const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyVariant();
    void placeColumn();

    WorkspaceConversationEmptyStateVariant m_variant;
    QWidget* m_column;
    EmptyStateBadge* m_badge;
    CentredText* m_title;
    CentredText* m_message;
    QWidget* m_hintsSlot;
    WorkspaceShortcutGuideGroup* m_hints = nullptr;
    WorkspaceShortcutGuideStyle m_hintStyle;
    AppTextTheme m_hintTextTheme;
};

} // namespace vellora
