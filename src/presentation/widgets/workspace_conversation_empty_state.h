#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace vellora {

struct AppThemeData;
class CentredText;
class EmptyStateBadge;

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
// yet: a badge, a title and a message in a centred column. A pane too short for the column
// clips it at the bottom; a pane of no height shows nothing.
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

    // The keyboard hints under the message. Only the no-selection variant shows them; the
    // state takes the widget over (none removes the current one).
    void setShortcutHints(QWidget* hints);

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
    QPointer<QWidget> m_hints;
};

} // namespace vellora
