#pragma once

#include "domain/models/search_results.h"
#include "presentation/screens/notepad_mode/notepad_task_bar_views.h"
#include "presentation/screens/workspace_search/workspace_full_text_search_field.h"

#include <QWidget>

#include <functional>

namespace vellora {

class WorkspaceSearchService;

// The notepad task bar's search field: the shared search field, a thin progress line along its
// bottom edge while a search runs (when asked for) and the search's error below it.
class NotepadSearchFieldBox final : public QWidget
{
public:
    NotepadSearchFieldBox(WorkspaceSearchService& search, Clock& clock, const QString& hint,
                          WorkspaceFullTextSearchFieldLayout layout, bool showProgress,
                          QWidget* parent = nullptr);

    WorkspaceFullTextSearchField& field() const { return *m_field; }
    void setTheme(const AppThemeData& theme);
    // Shows the service's progress and error.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeProgress();

    WorkspaceSearchService& m_search;
    WorkspaceFullTextSearchField* m_field = nullptr;
    QWidget* m_progress = nullptr;
    QLabel* m_error = nullptr;
    bool m_showProgress;
};

// The left bar's rows of a search: the snippets' header, a state row and a snippet hit. Each
// paints in exactly the extent it reports for the bar's width.
namespace notepad_search_rows {

qreal headerExtent(const NotepadTaskBarLook& look);
qreal stateExtent(const NotepadTaskBarLook& look);
// A snippet's card and the gap below it; the excerpt takes up to two lines of `width`.
qreal snippetExtent(const NotepadTaskBarLook& look, const SnippetSearchResult& hit, qreal width);
// The excerpt as shown: plain text with the hit marks removed.
QString snippetExcerpt(const SnippetSearchResult& hit);

} // namespace notepad_search_rows

// "Snippets" and, at the far end, "2 found".
class NotepadSearchResultsHeader final : public QWidget
{
public:
    explicit NotepadSearchResultsHeader(const NotepadTaskBarLook& look, QWidget* parent = nullptr);
    void setCount(int count);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const NotepadTaskBarLook& m_look;
    int m_count = 0;
};

// "Searching…", the search's error or "No tasks or snippets found".
class NotepadSearchStateRow final : public QWidget
{
public:
    static inline const QString searchingText = QStringLiteral("Searching\u2026");
    static inline const QString emptyText = QStringLiteral("No tasks or snippets found");

    explicit NotepadSearchStateRow(const NotepadTaskBarLook& look, QWidget* parent = nullptr);
    void setState(const QString& text, bool isError);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const NotepadTaskBarLook& m_look;
    QString m_text;
    bool m_isError = false;
};

// A snippet hit: its title, up to two lines of its excerpt and an "Insert snippet" icon; a tap
// inserts it when an insert callback is given.
class NotepadSnippetSearchResultRow final : public QWidget
{
    Q_OBJECT

public:
    explicit NotepadSnippetSearchResultRow(const NotepadTaskBarLook& look,
                                           QWidget* parent = nullptr);
    void setHit(const SnippetSearchResult& hit, std::function<void()> onInsert);
    // Inserts the snippet, as a tap does; nothing while the row is disabled.
    void insert();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const NotepadTaskBarLook& m_look;
    SnippetSearchResult m_hit;
    std::function<void()> m_onInsert;
};

} // namespace vellora
