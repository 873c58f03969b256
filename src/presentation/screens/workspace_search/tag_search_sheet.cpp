/*
 * Builds the tag search panel and keeps it in step with two sources: a tag watch for the current
 * filter text, and a TagDialogSearch fed the selected tag ids. Each filter edit replaces the watch
 * (watchTags). Each watch result rebuilds the chips (showTags), whose toggles update m_selected
 * and hand the whole list to the search. Each change of the search switches the three-page result
 * stack (showResults). The sheet is also the result list's source: childCount, childExtent,
 * createRow and bindRow all read the search's current results. showTagSearchSheet keeps the chosen
 * prompt and passes it to `done` when the sheet closes.
 */
#include "presentation/screens/workspace_search/tag_search_sheet.h"

#include "application/services/search_runner.h"
#include "core/logging/app_logger.h"
#include "core/utils/text_normalizer.h"
#include "infrastructure/database/sql/watched_query.h"
#include "presentation/screens/workspace_search/tag_chip_button.h"
#include "presentation/screens/workspace_search/tag_dialog_search.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/centred_text.h"
#include "presentation/widgets/circular_progress_indicator.h"
#include "presentation/widgets/flow_layout.h"
#include "presentation/widgets/painted_text.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

constexpr int tagSheetSideInset = 16;
constexpr int tagSheetTopInset = 20;
constexpr int tagChipSpacing = 8;
constexpr qreal tagResultGap = 6;

// Builds a non-selectable painted label for the panel's fixed texts and the tag message.
PaintedText* sheetText(const QString& text, const AppTextStyle& style)
{
    auto* painted = new PaintedText;
    painted->setText(text);
    painted->setTextStyle(style);
    painted->setSelectable(false);
    return painted;
}

} // namespace

// m_services is declared before m_search, so its runner is moved into the search while the sheet
// is built. From then on m_services.runner is empty, but m_services.clock stays usable for the
// spinner, the list and the tiles.
TagSearchSheet::TagSearchSheet(QWidget& window, Services services, std::optional<QString> projectId,
                               ConversationStatusFilter statusFilter, const AppThemeData& theme)
    : DockedModalSheet(window, sheetKey, title, theme)
    , m_services(std::move(services))
    , m_theme(theme)
    , m_tileMetrics(SearchTileMetrics::of(theme.textTheme))
    , m_search(new TagDialogSearch(std::move(m_services.runner), std::move(projectId),
                                   std::move(statusFilter), this))
    , m_filter(new QLineEdit)
    , m_tagArea(new QScrollArea)
    , m_chipBox(new QWidget)
    , m_chipLayout(new FlowLayout(tagChipSpacing, tagChipSpacing, m_chipBox))
    , m_tagMessage(nullptr)
    , m_resultPages(new QStackedWidget)
    , m_resultMessage(new CentredText)
    , m_spinner(new CircularProgressIndicator(m_services.clock, 24, 2))
    , m_results(new ExactExtentListView(m_services.clock))
{
    const AppTextTheme& text = theme.textTheme;
    auto* layout = new QVBoxLayout(panel());
    layout->setContentsMargins(tagSheetSideInset, tagSheetTopInset, tagSheetSideInset,
                               tagSheetSideInset);
    layout->setSpacing(0);

    AppTextStyle titleStyle = text.titleMedium;
    titleStyle.weight = 700;
    layout->addWidget(sheetText(title, titleStyle));
    layout->addSpacing(6);
    AppTextStyle hintStyle = text.bodySmall;
    hintStyle.color = theme.hintColor;
    layout->addWidget(sheetText(hint, hintStyle));
    layout->addSpacing(12);

    m_filter->setObjectName(filterKey);
    m_filter->setPlaceholderText(filterHint);
    m_filter->setAccessibleName(filterHint);
    m_filter->addAction(app_icon::icon(u"search"_s, QColor::fromRgba(theme.hintColor), 18),
                        QLineEdit::LeadingPosition);
    layout->addWidget(m_filter);
    layout->addSpacing(10);

    m_tagArea->setWidgetResizable(true);
    m_tagArea->setFrameShape(QFrame::NoFrame);
    m_tagArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tagArea->setMaximumHeight(tagAreaMaxHeight);
    m_tagArea->setWidget(m_chipBox);
    m_tagArea->viewport()->setAutoFillBackground(false);
    m_chipBox->setAutoFillBackground(false);
    layout->addWidget(m_tagArea);
    // Made here rather than in the initializer list because it needs hintStyle; showTags and
    // showTagFailure restyle it later.
    m_tagMessage = sheetText({}, hintStyle);
    m_tagMessage->setContentsMargins(0, 8, 0, 8);
    layout->addWidget(m_tagMessage);
    layout->addSpacing(12);

    m_results->setObjectName(resultListKey);
    m_results->setFrameShape(QFrame::NoFrame);
    m_results->viewport()->setAutoFillBackground(false);
    m_spinner->setColor(QColor::fromRgba(theme.colorScheme.primary));
    auto* spinnerPage = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    auto* messagePage = new QWidget;
    auto* messageLayout = new QVBoxLayout(messagePage);
    messageLayout->addStretch();
    messageLayout->addWidget(m_resultMessage);
    messageLayout->addStretch();
    // The insertion order fixes the page indices that resultMessage, isResultSpinnerShown and
    // showResults rely on: 0 is the message, 1 the spinner, 2 the list.
    m_resultPages->addWidget(messagePage);
    m_resultPages->addWidget(spinnerPage);
    m_resultPages->addWidget(m_results);
    layout->addWidget(m_resultPages, 1);

    // Registers the sheet as the list's row source; the destructor clears it again.
    m_results->setSource(this);
    connect(m_filter, &QLineEdit::textChanged, this, &TagSearchSheet::watchTags);
    connect(m_search, &TagDialogSearch::changed, this, &TagSearchSheet::showResults);
    // Starts the first tag watch with an empty filter, so every tag in scope shows as a chip.
    watchTags({});
    // Shows the search's starting state before any tag is chosen.
    showResults();
    present();
    // The filter takes the keyboard once the sheet is laid out, if it is still open.
    QTimer::singleShot(0, m_filter, [filter = QPointer<QLineEdit>(m_filter)] {
        if (filter && filter->isVisible())
            filter->setFocus(Qt::OtherFocusReason);
    });
}

TagSearchSheet::~TagSearchSheet()
{
    m_results->setSource(nullptr);
}

// Rounds the share of the layer height, e.g. a 901 px layer gives 0.78 × 901 = 702.78, which
// rounds to 703.
int TagSearchSheet::panelHeight(int layerHeight) const
{
    return int(std::lround(heightShare * layerHeight));
}

QList<TagChipButton*> TagSearchSheet::chips() const
{
    return m_chipBox->findChildren<TagChipButton*>(Qt::FindDirectChildrenOnly);
}

QString TagSearchSheet::tagMessage() const
{
    // Checks visibility relative to the panel rather than the screen, so the message reads
    // correctly even before the sheet is shown.
    return m_tagMessage->isVisibleTo(panel()) ? m_tagMessage->text() : QString();
}

QString TagSearchSheet::resultMessage() const
{
    return m_resultPages->currentIndex() == 0 ? m_resultMessage->text() : QString();
}

bool TagSearchSheet::isResultSpinnerShown() const
{
    return m_resultPages->currentIndex() == 1;
}

void TagSearchSheet::watchTags(const QString& filterText)
{
    // Assigning the new watch destroys the previous one, so its signals can no longer reach
    // showTags after the filter changes.
    m_tags = m_services.watchTags(filterText);
    // The first run happens while the watch is made: no value means it failed.
    if (!m_tags->value()) {
        // In this case the new watch is neither connected nor shown, and the error text takes the
        // message line.
        showTagFailure({});
        return;
    }
    connect(m_tags.get(), &TagWatch::resultChanged, this, &TagSearchSheet::showTags);
    connect(m_tags.get(), &TagWatch::failed, this, &TagSearchSheet::showTagFailure);
    showTags();
}

void TagSearchSheet::showTagFailure(const QString& failure)
{
    // The failure text goes to the log; the sheet itself only shows the fixed failed text.
    AppLogger::instance().warning(u"tag list failed"_s, LogCategory::storage, {}, failure);
    AppTextStyle style = m_theme.textTheme.bodySmall;
    style.color = m_theme.colorScheme.error;
    style.weight = 600;
    m_tagMessage->setTextStyle(style);
    m_tagMessage->setText(TagDialogSearch::failedText);
    m_tagMessage->show();
}

// Rebuilds every chip from the latest tag list and restores each chip's check state from
// m_selected. A tag chosen before the filter hid it comes back checked.
void TagSearchSheet::showTags()
{
    const std::vector<Tag>& tags = *m_tags->value();
    // Takes each item out of the flow layout and deletes both the chip widget and its layout item.
    while (QLayoutItem* item = m_chipLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Tag& tag : tags) {
        auto* chip = new TagChipButton(tag.id, u"#"_s + tag.name, m_theme, m_chipBox);
        chip->setObjectName(u"tag-search-chip-"_s + tag.id);
        // The check state is set before toggled is connected, so restoring it does not call
        // toggleTag.
        chip->setChecked(m_selected.contains(tag.id));
        connect(chip, &QAbstractButton::toggled, this,
                [this, id = tag.id](bool selected) { toggleTag(id, selected); });
        m_chipLayout->addWidget(chip);
    }
    m_tagArea->setVisible(!tags.empty());
    AppTextStyle style = m_theme.textTheme.bodySmall;
    style.color = m_theme.hintColor;
    m_tagMessage->setTextStyle(style);
    // Picks the text by the trimmed filter: a filter of "  " trims to empty and gives noTagsText,
    // while "abc" with no matches gives noFilteredTagsText.
    m_tagMessage->setText(TextNormalizer::trim(m_filter->text()).isEmpty() ? noTagsText
                                                                           : noFilteredTagsText);
    m_tagMessage->setVisible(tags.empty());
}

// Keeps m_selected in the order tags were chosen, without duplicates, and sends the whole list on
// every toggle.
void TagSearchSheet::toggleTag(const QString& tagId, bool selected)
{
    if (selected && !m_selected.contains(tagId))
        m_selected.append(tagId);
    else if (!selected)
        m_selected.removeAll(tagId);
    m_search->setSelectedTagIds(m_selected);
}

void TagSearchSheet::showResults()
{
    // Loading shows only the spinner, keeping whatever the list or message held before.
    const TagDialogSearch::Phase phase = m_search->phase();
    if (phase == TagDialogSearch::Phase::loading) {
        m_resultPages->setCurrentIndex(1);
        return;
    }
    const QString message = m_search->message();
    if (!message.isEmpty()) {
        AppTextStyle style = m_theme.textTheme.bodyMedium;
        style.color = m_theme.hintColor;
        // A failed search uses the error colour and weight 600, matching the tag area's failure
        // style.
        if (phase == TagDialogSearch::Phase::failed) {
            style.color = m_theme.colorScheme.error;
            style.weight = 600;
        }
        m_resultMessage->setTextStyle(style);
        m_resultMessage->setText(message);
        m_resultPages->setCurrentIndex(0);
        return;
    }
    // The list re-reads the count, extents and rows from the current results before it is shown.
    m_results->childrenChanged();
    m_resultPages->setCurrentIndex(2);
}

int TagSearchSheet::childCount() const
{
    return int(m_search->results().size());
}

SearchTileInputs TagSearchSheet::tileInputsFor(int index) const
{
    const DialogSearchResult& result = m_search->results().at(index);
    SearchTileInputs inputs;
    inputs.title = result.conversationTitle;
    inputs.preview = TextNormalizer::normalizeComparableText(result.preview);
    inputs.trailingLabel = result.projectName;
    inputs.status = result.status;
    inputs.theme = m_theme;
    return inputs;
}

qreal TagSearchSheet::childExtent(int index, qreal width) const
{
    // Every tile but the last gets a 6 px gap below it. With 3 results, indices 0 and 1 add 6 and
    // index 2 adds nothing, matching the gap bindRow gives the tile.
    const bool last = index + 1 == childCount();
    return m_tileMetrics.extent(tileInputsFor(index), width) + (last ? 0 : tagResultGap);
}

std::unique_ptr<QWidget> TagSearchSheet::createRow(int)
{
    auto tile = std::make_unique<SearchTile>(m_services.clock);
    SearchTile* shown = tile.get();
    // Reads the index that bindRow stored last rather than capturing one here. It ignores the tap
    // if that index is outside the current results, then emits the prompt and closes.
    connect(shown, &SearchTile::tapped, this, [this, shown] {
        const int index = shown->property("tagSearchResult").toInt();
        if (index < 0 || index >= childCount())
            return;
        emit resultChosen(m_search->results().at(index));
        close();
    });
    return tile;
}

void TagSearchSheet::bindRow(QWidget& row, int index)
{
    auto& tile = static_cast<SearchTile&>(row);
    // Stores the row's current index for the tap handler set up in createRow.
    tile.setProperty("tagSearchResult", index);
    tile.setBottomGap(index + 1 == childCount() ? 0 : tagResultGap);
    tile.setInputs(tileInputsFor(index));
}

SearchTile* TagSearchSheet::resultTile(int index) const
{
    return qobject_cast<SearchTile*>(m_results->rowWidget(index));
}

// The shared optional links the two connections. resultChosen stores the prompt, which the tile
// handler emits before calling close(), and closed passes it to `done`. A dismissal leaves it
// empty, so `done` gets no prompt. Because `context` receives closed, `done` is not called if
// `context` is gone by then.
TagSearchSheet*
showTagSearchSheet(QWidget& context, TagSearchSheet::Services services,
                   const std::optional<QString>& projectId,
                   const ConversationStatusFilter& statusFilter, const AppThemeData& theme,
                   std::function<void(const std::optional<DialogSearchResult>&)> done)
{
    auto* sheet =
        new TagSearchSheet(*context.window(), std::move(services), projectId, statusFilter, theme);
    auto chosen = std::make_shared<std::optional<DialogSearchResult>>();
    QObject::connect(sheet, &TagSearchSheet::resultChosen, sheet,
                     [chosen](const DialogSearchResult& result) { *chosen = result; });
    QObject::connect(sheet, &DockedModalSheet::closed, &context,
                     [chosen, done = std::move(done)] { done(*chosen); });
    return sheet;
}

} // namespace vellora
