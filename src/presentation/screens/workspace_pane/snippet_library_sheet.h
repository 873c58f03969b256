#pragma once

#include "domain/models/rows/snippet.h"
#include "presentation/screens/workspace_pane/snippet_library_model.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/docked_modal_sheet.h"
#include "presentation/widgets/exact_extent_list_view.h"

#include <QHash>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace vellora {

class Clock;
class SnippetRepository;

namespace sql {
template<typename T>
class WatchedQuery;
}

// What the library works with; all outlive it.
struct SnippetLibraryServices
{
    const SnippetRepository& snippets;
    // Puts a snippet into the composer of the selected task; throws when it cannot.
    std::function<void(const QString& snippetId)> insertSnippet;
    Clock& clock;
    // Opens the snippet editor over `context` for a snippet, or for a new one with none.
    std::function<void(QWidget& context, const std::optional<Snippet>& snippet)> openEditor;
    // Tells the user that an insert or a delete failed.
    std::function<void(const QString& message)> showErrorToast;
};

// The snippets of the library on a modal panel docked to the window's bottom: a filter, a card
// per snippet that passes it (latest changed first), and the way to create, edit, insert and
// delete snippets. It follows the library while open.
class SnippetLibrarySheet final : public DockedModalSheet, private ExactExtentListSource
{
    Q_OBJECT

public:
    static inline const QString sheetKey = QStringLiteral("snippetLibrarySheet");
    static inline const QString titleText = QStringLiteral("Snippet library");
    static inline const QString emptyText = QStringLiteral("No snippets found.");
    // The column's height, with its top and bottom padding.
    static constexpr int columnHeight = 460;
    static constexpr int cardGap = 6;

    SnippetLibrarySheet(QWidget& window, SnippetLibraryServices services,
                        const AppThemeData& theme);
    ~SnippetLibrarySheet() override;

    QLineEdit* filterField() const { return m_filter; }
    ExactExtentListView* list() const { return m_list; }
    // The ids of the snippets shown, in order.
    QStringList shownSnippetIds() const;
    bool showsEmptyText() const;

protected:
    int panelHeight(int layerHeight) const override;

private:
    void onSnippetsChanged();
    void applyFilter();
    const Snippet& shownSnippet(int child) const;

    void insert(const QString& snippetId, bool closeAfter);
    void deleteSnippet(const QString& snippetId);
    void edit(const std::optional<Snippet>& snippet);
    std::optional<Snippet> snippetById(const QString& snippetId) const;

    // ExactExtentListSource: the cards with blank gaps between them.
    int childCount() const override;
    qreal childExtent(int index, qreal width) const override;
    int childKind(int index) const override;
    std::unique_ptr<QWidget> createRow(int kind) override;
    void bindRow(QWidget& row, int index) override;

    SnippetLibraryServices m_services;
    AppThemeData m_theme;
    std::unique_ptr<sql::WatchedQuery<std::vector<Snippet>>> m_stream;
    std::vector<Snippet> m_snippets;
    std::vector<QString> m_previews;
    SnippetFilter m_filterIndex;
    std::vector<int> m_shown;
    // Card heights at the measured width, by position in the library (none: not known yet) and
    // by preview text: a filter keystroke or a new usage count measures nothing again.
    mutable std::vector<std::optional<qreal>> m_heightsOfSnippets;
    mutable QHash<QString, qreal> m_heightsOfPreviews;
    mutable qreal m_heightsWidth = -1;

    QLineEdit* m_filter;
    QPushButton* m_newSnippet;
    QStackedWidget* m_pages;
    ExactExtentListView* m_list;
};

} // namespace vellora
