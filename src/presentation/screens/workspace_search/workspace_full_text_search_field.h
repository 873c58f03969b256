#pragma once

#include "presentation/theme/app_theme_data.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QHBoxLayout;
class QLineEdit;
class QMenu;

namespace vellora {

class Clock;
class CompactSearchModeMenuButton;
class DesktopSidebarControlShell;
class SearchAttentionGlow;
class SearchModeButtons;
class SearchToolbarButton;
class WorkspaceSearchService;

enum class WorkspaceFullTextSearchFieldLayout
{
    // A themed text field with the mode buttons inside its right edge (the sidebar).
    standard,
    // Dense in an outlined frame, the three modes gathered in one options menu.
    compact,
    // Dense in an outlined frame, with small mode buttons.
    desktopSidebar,
};

struct WorkspaceFullTextSearchFieldOptions
{
    QString fieldKey;
    QString attentionGlowKey;
    QString outlineShellKey;
    QString hintText;
    WorkspaceFullTextSearchFieldLayout layout = WorkspaceFullTextSearchFieldLayout::standard;

    // The workspace sidebar's field.
    static WorkspaceFullTextSearchFieldOptions sidebar();
};

// The search box of the full-text search. It does not search: it edits the query of the
// search service (both ways, without echoes), shows the service's modes and offers a clear
// button, the three mode toggles, Escape (clears the query; with an empty query calls the close
// handler, if any) and a glow while its input has the keyboard focus. While the query is empty
// (white space counts as empty) it shows only the empty-query control (the tag search button).
// The glow and the dense frame's shadows paint outside the field, in its parent.
class WorkspaceFullTextSearchField final : public QWidget
{
    Q_OBJECT

public:
    WorkspaceFullTextSearchField(WorkspaceSearchService& searchService, Clock& clock,
                                 const WorkspaceFullTextSearchFieldOptions& options,
                                 QWidget* parent = nullptr);
    ~WorkspaceFullTextSearchField() override;

    void setTheme(const AppThemeData& theme);
    // Shown at the right end while the query is empty; the field owns it. None: nothing.
    void setEmptyQueryTrailing(QWidget* control);
    // What Escape calls when the query is already empty; none: Escape then does nothing.
    void setCloseRequestedHandler(std::function<void()> handler);

    // The text input: give it the focus to focus the field.
    QLineEdit* input() const { return m_input; }
    void focusInput();
    bool hasInputFocus() const;
    bool isQueryEmpty() const;
    WorkspaceFullTextSearchFieldLayout fieldLayout() const { return m_options.layout; }

    // The parts, for the owner's tests and placement.
    SearchAttentionGlow& glow() const { return *m_glow; }
    DesktopSidebarControlShell* shell() const { return m_shell; }
    SearchModeButtons& modeButtons() const { return *m_modeButtons; }
    SearchToolbarButton* clearButton() const;
    SearchToolbarButton* caseSensitiveButton() const;
    SearchToolbarButton* wholeWordButton() const;
    SearchToolbarButton* regexButton() const;
    CompactSearchModeMenuButton* compactMenuButton() const { return m_compactMenuButton; }
    QWidget* emptyQueryTrailing() const { return m_emptyQueryTrailing; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isDense() const;
    void buildStandard();
    void buildDense();
    void buildTrailing();
    void placeStandardTrailing();
    void refresh();
    void onFocusChanged();
    // Escape: true when it was handled.
    bool handleEscape();
    bool isInField(QObject* object) const;

    WorkspaceSearchService& m_searchService;
    Clock& m_clock;
    WorkspaceFullTextSearchFieldOptions m_options;
    AppThemeData m_theme;
    std::function<void()> m_closeRequested;

    QLineEdit* m_input = nullptr;
    DesktopSidebarControlShell* m_shell = nullptr;
    QWidget* m_row = nullptr;
    QWidget* m_trailing = nullptr;
    QHBoxLayout* m_trailingLayout = nullptr;
    QPointer<QWidget> m_emptyQueryTrailing;
    SearchModeButtons* m_modeButtons = nullptr;
    CompactSearchModeMenuButton* m_compactMenuButton = nullptr;
    SearchAttentionGlow* m_glow = nullptr;
    bool m_hovered = false;
};

} // namespace vellora
