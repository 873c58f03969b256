#pragma once

#include "core/conversation_status_filter.h"
#include "domain/models/rows/tag.h"
#include "domain/models/search_results.h"
#include "presentation/screens/workspace_search/search_tile.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/docked_modal_sheet.h"
#include "presentation/widgets/exact_extent_list_view.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QScrollArea;
class QStackedWidget;

namespace vellora {

class CentredText;
class CircularProgressIndicator;
class Clock;
class FlowLayout;
class PaintedText;
class SearchRunner;
class TagChipButton;
class TagDialogSearch;

namespace sql {
template<typename T>
class WatchedQuery;
}

// Finding prompts by their tags, on a modal panel docked to the bottom of the window (78 % of its
// height): a filter for the tags in use, the tags as checkable chips, and the prompts that carry
// every chosen tag (and whose task the status filter selects) as result cards. A chosen tag
// keeps restricting the results while the filter hides its chip. Choosing a card emits it and
// closes the sheet; Escape, a press above the panel or a drag down closes it without a choice.
// A failing tag list or tag search shows "Search failed" in the error colour (logged) until the
// next filter or selection change tries again.
class TagSearchSheet final : public DockedModalSheet, private ExactExtentListSource
{
    Q_OBJECT

public:
    static inline const QString sheetKey = QStringLiteral("tagSearchSheet");
    static inline const QString filterKey = QStringLiteral("tagSearchFilterField");
    static inline const QString resultListKey = QStringLiteral("tagSearchResults");
    static inline const QString title = QStringLiteral("Search by tags");
    static inline const QString hint =
        QStringLiteral("Pick one or more tags. Results update instantly.");
    static inline const QString filterHint = QStringLiteral("Filter tags");
    static inline const QString noFilteredTagsText =
        QStringLiteral("No tags match the current filter.");
    static inline const QString noTagsText = QStringLiteral("No tags with prompts in this scope.");
    static constexpr double heightShare = 0.78;
    static constexpr int tagAreaMaxHeight = 144;

    using TagWatch = sql::WatchedQuery<std::vector<Tag>>;

    struct Services
    {
        // The tags in use for a filter text (TagRepository::watchActiveTags for the project).
        std::function<std::unique_ptr<TagWatch>(const QString& filterText)> watchTags;
        // Where the tag searches run (a worker with its own connection).
        std::unique_ptr<SearchRunner> runner;
        Clock& clock;
    };

    TagSearchSheet(QWidget& window, Services services, std::optional<QString> projectId,
                   ConversationStatusFilter statusFilter, const AppThemeData& theme);
    ~TagSearchSheet() override;

    QLineEdit* filterField() const { return m_filter; }
    QList<TagChipButton*> chips() const;
    // The tag area's message ("No tags ...", or the error); empty while chips show.
    QString tagMessage() const;
    // The result area's message; empty while the spinner or the list shows.
    QString resultMessage() const;
    bool isResultSpinnerShown() const;
    const TagDialogSearch& search() const { return *m_search; }
    ExactExtentListView& resultList() const { return *m_results; }
    SearchTile* resultTile(int index) const;

signals:
    void resultChosen(const DialogSearchResult& result);

protected:
    int panelHeight(int layerHeight) const override;

private:
    int childCount() const override;
    qreal childExtent(int index, qreal width) const override;
    std::unique_ptr<QWidget> createRow(int kind) override;
    void bindRow(QWidget& row, int index) override;

    void watchTags(const QString& filterText);
    void showTags();
    void showTagFailure(const QString& failure);
    void toggleTag(const QString& tagId, bool selected);
    void showResults();
    SearchTileInputs tileInputsFor(int index) const;

    Services m_services;
    AppThemeData m_theme;
    SearchTileMetrics m_tileMetrics;
    std::unique_ptr<TagWatch> m_tags;
    QStringList m_selected;
    TagDialogSearch* m_search;

    QLineEdit* m_filter;
    QScrollArea* m_tagArea;
    QWidget* m_chipBox;
    FlowLayout* m_chipLayout;
    PaintedText* m_tagMessage;
    QStackedWidget* m_resultPages;
    CentredText* m_resultMessage;
    CircularProgressIndicator* m_spinner;
    ExactExtentListView* m_results;
};

// Opens the tag search over `context`'s window for the search's current project and status
// filter; `done` gets the chosen prompt, or none when the sheet is dismissed.
TagSearchSheet*
showTagSearchSheet(QWidget& context, TagSearchSheet::Services services,
                   const std::optional<QString>& projectId,
                   const ConversationStatusFilter& statusFilter, const AppThemeData& theme,
                   std::function<void(const std::optional<DialogSearchResult>&)> done);

} // namespace vellora
