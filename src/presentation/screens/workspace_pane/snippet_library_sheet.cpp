/*
 * Shows the snippet library as a docked modal sheet that feeds its own list view by acting as the
 * view's ExactExtentListSource. A watched query pushes whole snippet lists into onSnippetsChanged,
 * which copies the list, makes the card previews, drops the per-position heights, rebuilds the
 * filter index and then calls applyFilter. applyFilter stores the positions that pass the filter
 * text and switches between the empty-text page and the list. The view sees cards at even child
 * indexes and blank gaps at odd ones, so n shown snippets make 2n-1 children. Card actions go back
 * out through the services: the editor callback for new and edit, the repository for delete, and
 * the insert callback for insert, with failures logged and shown as a toast.
 */
#include "presentation/screens/workspace_pane/snippet_library_sheet.h"

#include "core/logging/app_logger.h"
#include "infrastructure/database/sql/watched_query.h"
#include "infrastructure/repositories/snippet_repository.h"
#include "presentation/screens/workspace_pane/snippet_library_card.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/centred_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vellora {

namespace {

// Pixel sizes: the gap under the header and under the filter field, the square size of both the
// add and the search icons, and the fixed height of the New snippet button.
constexpr int sectionGap = 10;
constexpr int snippetIconSize = 18;
constexpr int newButtonHeight = 36;

} // namespace

// The watch on the library starts in the initialiser list, before any widget exists. The list view
// gets the clock and is parented to the page stack, and the other widgets are parented to panel(),
// so Qt deletes them with that panel.
SnippetLibrarySheet::SnippetLibrarySheet(QWidget& window, SnippetLibraryServices services,
                                         const AppThemeData& theme)
    : DockedModalSheet(window, sheetKey, titleText, theme)
    , m_services(std::move(services))
    , m_theme(theme)
    , m_stream(m_services.snippets.watchSnippets())
    , m_filter(new QLineEdit(panel()))
    , m_newSnippet(new QPushButton(QStringLiteral("New snippet"), panel()))
    , m_pages(new QStackedWidget(panel()))
    , m_list(new ExactExtentListView(m_services.clock, m_pages))
{
    // The column has no spacing of its own, so the only vertical gaps are the explicit
    // addSpacing(sectionGap) calls and the page stack's stretch.
    auto* column = new QVBoxLayout(panel());
    column->setContentsMargins(14, 8, 14, 14);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(titleText, panel());
    title->setObjectName(QStringLiteral("snippetLibraryTitle"));
    // Plain text, so the title string is never read as rich text.
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = title->font();
    titleFont.setPixelSize(int(theme.textTheme.titleMedium.size));
    titleFont.setBold(true);
    title->setFont(titleFont);
    header->addWidget(title, 1);
    m_newSnippet->setObjectName(QStringLiteral("snippetLibraryNewButton"));
    m_newSnippet->setAccessibleName(m_newSnippet->text());
    // Keeps the button out of Qt's auto-default behaviour, so it is not treated as the default
    // button.
    m_newSnippet->setAutoDefault(false);
    m_newSnippet->setIconSize(QSize(snippetIconSize, snippetIconSize));
    m_newSnippet->setIcon(app_icon::icon(
        u"add", QColor::fromRgba(theme.colorScheme.onSecondaryContainer), snippetIconSize));
    m_newSnippet->setStyleSheet(snippetTonalButtonStyle(theme));
    m_newSnippet->setFixedHeight(newButtonHeight);
    header->addWidget(m_newSnippet);
    column->addLayout(header);
    column->addSpacing(sectionGap);

    m_filter->setObjectName(QStringLiteral("snippetLibraryFilterField"));
    m_filter->setPlaceholderText(QStringLiteral("Filter snippets"));
    m_filter->setAccessibleName(QStringLiteral("Filter snippets"));
    // The built-in clear button is off, and the search icon added next is only a leading
    // decoration with no connected action.
    m_filter->setClearButtonEnabled(false);
    m_filter->addAction(
        app_icon::icon(u"search", QColor::fromRgba(theme.hintColor), snippetIconSize),
        QLineEdit::LeadingPosition);
    column->addWidget(m_filter);
    column->addSpacing(sectionGap);

    // Page 0 of the stack is the empty message, centred between two stretches, and page 1 is the
    // list. applyFilter and showsEmptyText both depend on this order of addWidget calls.
    auto* empty = new CentredText(m_pages);
    empty->setObjectName(QStringLiteral("snippetLibraryEmptyText"));
    AppTextStyle emptyStyle = theme.textTheme.bodyMedium;
    emptyStyle.color = theme.hintColor;
    empty->setTextStyle(emptyStyle);
    empty->setText(emptyText);
    auto* emptyPage = new QWidget(m_pages);
    auto* emptyColumn = new QVBoxLayout(emptyPage);
    emptyColumn->addStretch();
    emptyColumn->addWidget(empty);
    emptyColumn->addStretch();
    m_pages->addWidget(emptyPage);
    m_list->setObjectName(QStringLiteral("snippetLibraryList"));
    m_list->setFrameShape(QFrame::NoFrame);
    // The viewport and the scroll area stay transparent, so the themed panel shows behind the
    // cards.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QAbstractScrollArea { background: transparent; }"));
    // From here on the view calls childCount, childExtent, childKind, createRow and bindRow on
    // this sheet. The destructor clears the source again.
    m_list->setSource(this);
    m_pages->addWidget(m_list);
    column->addWidget(m_pages, 1);

    // Each keystroke only reruns matching() on the prepared index. It does not rebuild previews or
    // heights.
    connect(m_filter, &QLineEdit::textChanged, this, &SnippetLibrarySheet::applyFilter);
    // An empty optional asks the editor for a new snippet.
    connect(m_newSnippet, &QPushButton::clicked, this, [this] { edit(std::nullopt); });
    connect(m_stream.get(), &sql::WatchedQueryBase::resultChanged, this,
            &SnippetLibrarySheet::onSnippetsChanged);
    // A failed query is only logged. m_snippets keeps whatever list it last held.
    connect(m_stream.get(), &sql::WatchedQueryBase::failed, this, [](const QString& error) {
        AppLogger::instance().warning(QStringLiteral("snippet library query failed"),
                                      LogCategory::storage, {}, error);
    });
    // Fills the sheet from the current value of the stream, which may be empty at this point,
    // before presenting it. Focusing the filter then lets the user start typing a filter straight
    // away.
    onSnippetsChanged();
    present();
    m_filter->setFocus(Qt::OtherFocusReason);
}

SnippetLibrarySheet::~SnippetLibrarySheet()
{
    // The list asks its source while it goes.
    m_list->setSource(nullptr);
}

int SnippetLibrarySheet::panelHeight(int) const
{
    // The height is fixed at columnHeight whatever layer height is offered.
    return columnHeight;
}

QStringList SnippetLibrarySheet::shownSnippetIds() const
{
    QStringList ids;
    // Each entry of m_shown is a position in m_snippets, so the ids come out in list order.
    for (const int index : m_shown)
        ids.append(m_snippets[size_t(index)].id);
    return ids;
}

bool SnippetLibrarySheet::showsEmptyText() const
{
    // True when the stack shows page 0, the empty text.
    return m_pages->currentIndex() == 0;
}

void SnippetLibrarySheet::onSnippetsChanged()
{
    // An empty list until the first value arrives.
    const std::optional<std::vector<Snippet>>& value = m_stream->value();
    // A missing value and an empty library both give an empty list.
    m_snippets = value ? *value : std::vector<Snippet>{};
    m_previews.clear();
    // Previews are made once per list, in the same order as m_snippets, so a position indexes both
    // vectors.
    m_previews.reserve(m_snippets.size());
    for (const Snippet& snippet : m_snippets)
        m_previews.push_back(snippetCardPreview(snippet.content));
    // Positions may now name different snippets, so every per-position height is forgotten.
    // m_heightsOfPreviews is kept, so a snippet whose preview did not change gets its height back
    // without being measured again.
    m_heightsOfSnippets.assign(m_snippets.size(), std::nullopt);
    // The new index must be in place before applyFilter reads it.
    m_filterIndex = SnippetFilter(m_snippets);
    applyFilter();
}

void SnippetLibrarySheet::applyFilter()
{
    m_shown = m_filterIndex.matching(m_filter->text());
    // An empty match shows the empty text page, and any match shows the list.
    m_pages->setCurrentIndex(m_shown.empty() ? 0 : 1);
    // Tells the view that the children from index 0 onward changed, so it asks the source again
    // for the count, the extents and the bindings.
    m_list->childrenChanged(0);
}

const Snippet& SnippetLibrarySheet::shownSnippet(int child) const
{
    // Card children sit at even indexes, and child / 2 picks the shown entry: child 4 is
    // m_shown[2].
    return m_snippets[size_t(m_shown[size_t(child / 2)])];
}

int SnippetLibrarySheet::childCount() const
{
    // Three shown snippets give cards at 0, 2 and 4 and gaps at 1 and 3, so 5 children. An empty
    // filter result gives 0 rather than -1.
    return m_shown.empty() ? 0 : int(m_shown.size()) * 2 - 1;
}

// Gaps always measure cardGap. A card's height is looked up by position first, then by preview
// text, and is measured only when both miss. The result goes into both caches, which are mutable
// so this const method can fill them.
qreal SnippetLibrarySheet::childExtent(int index, qreal width) const
{
    if (index % 2 == 1)
        return cardGap;
    // Heights depend on the width, so any width change drops both caches. The initial
    // m_heightsWidth of -1 makes the first call take this branch.
    if (width != m_heightsWidth) {
        m_heightsOfPreviews.clear();
        m_heightsOfSnippets.assign(m_snippets.size(), std::nullopt);
        m_heightsWidth = width;
    }
    const size_t position = size_t(m_shown[size_t(index / 2)]);
    std::optional<qreal>& known = m_heightsOfSnippets[position];
    if (known)
        return *known;
    const QString& preview = m_previews[position];
    const auto cached = m_heightsOfPreviews.constFind(preview);
    known = cached != m_heightsOfPreviews.cend()
                ? *cached
                : snippet_card_metrics::cardHeight(m_theme, preview, width);
    // Stored by preview text as well, so another snippet with the same preview, or the same
    // snippet after the next list arrives, reuses the height.
    m_heightsOfPreviews.insert(preview, *known);
    return *known;
}

int SnippetLibrarySheet::childKind(int index) const
{
    // Cards are kind 0 and gaps are blankKind.
    return index % 2 == 1 ? blankKind : 0;
}

std::unique_ptr<QWidget> SnippetLibrarySheet::createRow(int)
{
    // Each card's signals carry a snippet id. It is looked up in the current m_snippets when the
    // signal fires, so edit gets the latest copy. An id that is no longer in the list gives edit
    // an empty optional.
    auto card = std::make_unique<SnippetLibraryCard>(m_services.clock);
    connect(card.get(), &SnippetLibraryCard::editRequested, this,
            [this](const QString& id) { edit(snippetById(id)); });
    connect(card.get(), &SnippetLibraryCard::deleteRequested, this,
            &SnippetLibrarySheet::deleteSnippet);
    connect(card.get(), &SnippetLibraryCard::insertRequested, this,
            [this](const QString& id) { insert(id, false); });
    connect(card.get(), &SnippetLibraryCard::insertAndCloseRequested, this,
            [this](const QString& id) { insert(id, true); });
    return card;
}

void SnippetLibrarySheet::bindRow(QWidget& row, int index)
{
    // Maps the view index to a library position and binds the card to that snippet and its cached
    // preview.
    const int position = m_shown[size_t(index / 2)];
    static_cast<SnippetLibraryCard&>(row).bind(m_snippets[size_t(position)],
                                               m_previews[size_t(position)], m_theme);
}

std::optional<Snippet> SnippetLibrarySheet::snippetById(const QString& snippetId) const
{
    // Linear search over the current list. The first snippet with the id wins.
    for (const Snippet& snippet : m_snippets) {
        if (snippet.id == snippetId)
            return snippet;
    }
    return std::nullopt;
}

void SnippetLibrarySheet::insert(const QString& snippetId, bool closeAfter)
{
    try {
        // With no insert callback nothing is inserted, but an insert-and-close still closes the
        // sheet.
        if (m_services.insertSnippet)
            m_services.insertSnippet(snippetId);
    } catch (const std::exception& error) {
        AppLogger::instance().error(QStringLiteral("snippet insert failed"), LogCategory::storage,
                                    {}, QString::fromUtf8(error.what()));
        if (m_services.showErrorToast)
            m_services.showErrorToast(QStringLiteral("Inserting the snippet failed."));
        // After a failed insert the sheet stays open even when closing was asked for.
        return;
    }
    // The isClosed check keeps close from being called on a sheet that has already closed.
    if (closeAfter && !isClosed())
        close();
}

void SnippetLibrarySheet::deleteSnippet(const QString& snippetId)
{
    try {
        // The card disappears only when the watched query delivers the changed library. This
        // method does not touch m_snippets.
        m_services.snippets.deleteSnippet(snippetId);
    } catch (const std::exception& error) {
        AppLogger::instance().error(QStringLiteral("snippet delete failed"), LogCategory::storage,
                                    {}, QString::fromUtf8(error.what()));
        if (m_services.showErrorToast)
            m_services.showErrorToast(QStringLiteral("Deleting the snippet failed."));
    }
}

void SnippetLibrarySheet::edit(const std::optional<Snippet>& snippet)
{
    if (m_services.openEditor)
        m_services.openEditor(*this, snippet);
}

} // namespace vellora
