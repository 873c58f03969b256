/*
 * Shows one prompt's saved versions, taken from a watched query, in a modal sheet docked to the
 * window. The constructor builds a two-page stack (an empty-state label at page 0, a scroll list
 * at page 1), connects the query's resultChanged to showVersions, renders once and presents the
 * sheet. Each showVersions call rebuilds the whole column from the current result, with dividers
 * between rows. Rows for manual saves carry a copy button that writes the text to the clipboard
 * and reports the outcome through the optional toast callback. The panel takes 9/16 of the layer
 * height.
 */
#include "presentation/screens/workspace_pane/dialog_version_history_sheet.h"

#include "core/utils/time_utils.h"
#include "infrastructure/clipboard/clipboard_bundle_writer.h"
#include "infrastructure/database/sql/watched_query.h"
#include "infrastructure/repositories/dialog_version_repository.h"
#include "presentation/theme/app_text_font.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/meta_badge.h"
#include "presentation/widgets/painted_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace vellora {

namespace {

constexpr int copyIconSize = 16;
constexpr int dividerHeight = 16;
// How much of the window the panel may cover.
constexpr double heightShare = 9.0 / 16.0;

bool isManualSave(const QString& reason)
{
    // The comparison ignores case because the reason is upper-cased first.
    return reason.toUpper() == QLatin1String("MANUAL_SAVE_VERSION");
}

// style is taken by value, so setting its color leaves the theme's style untouched.
PaintedText* paintedText(const QString& text, AppTextStyle style, quint32 color, bool selectable,
                         QWidget* parent)
{
    auto* shown = new PaintedText(parent);
    style.color = color;
    shown->setTextStyle(style);
    shown->setText(text);
    shown->setSelectable(selectable);
    return shown;
}

QWidget* divider(quint32 color)
{
    // The divider is a 16 px gap centered on a 1 px line; it has no parent until a layout adopts
    // it.
    auto* gap = new QWidget;
    gap->setFixedHeight(dividerHeight);
    auto* layout = new QVBoxLayout(gap);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* line = new QFrame(gap);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(QColor::fromRgba(color).name()));
    layout->addWidget(line);
    return gap;
}

} // namespace

DialogVersionHistorySheet::DialogVersionHistorySheet(
    QWidget& window, std::unique_ptr<sql::WatchedQuery<std::vector<DialogVersion>>> versions,
    Services services, const AppThemeData& theme)
    : DockedModalSheet(window, sheetKey, QStringLiteral("Version history"), theme)
    , m_versions(std::move(versions))
    , m_services(std::move(services))
    , m_theme(theme)
    , m_pages(new QStackedWidget(panel()))
    , m_list(new QScrollArea(m_pages))
{
    auto* layout = new QVBoxLayout(panel());
    layout->setContentsMargins(14, 8, 14, 14);
    layout->addWidget(m_pages);

    // Page order matters: showVersions selects index 0 for the empty state and index 1 for the
    // list.
    auto* empty = new QLabel(emptyText, m_pages);
    empty->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(empty);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list shows the panel's surface through its viewport and column.
    m_list->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_pages->addWidget(m_list);

    // The connection is made before the first render, so a result that arrives later always
    // redraws the sheet.
    connect(m_versions.get(), &sql::WatchedQueryBase::resultChanged, this,
            &DialogVersionHistorySheet::showVersions);
    showVersions();
    present();
}

DialogVersionHistorySheet::~DialogVersionHistorySheet() = default;

void DialogVersionHistorySheet::showVersions()
{
    const std::optional<std::vector<DialogVersion>>& versions = m_versions->value();
    // A query with no value yet and an empty result both show the empty page; any earlier column
    // stays in the hidden list.
    if (!versions || versions->empty()) {
        m_pages->setCurrentIndex(0);
        return;
    }
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Dividers go only between rows, so n versions get n − 1 dividers.
    for (size_t i = 0; i < versions->size(); ++i) {
        if (i > 0)
            layout->addWidget(divider(m_theme.colorScheme.outlineVariant));
        layout->addWidget(versionRow((*versions)[i]));
    }
    // The trailing stretch keeps a short list at the top of the scroll area.
    layout->addStretch();
    // Replaces (and deletes) the previous column.
    m_list->setWidget(column);
    m_pages->setCurrentIndex(1);
}

QWidget* DialogVersionHistorySheet::versionRow(const DialogVersion& version)
{
    const AppTextTheme& text = m_theme.textTheme;
    auto* row = new QWidget;
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    auto* badge = new MetaBadge(row);
    badge->setLook(
        MetaBadge::Look::of(m_theme, QStringLiteral("v") + QString::number(version.versionNumber)));
    header->addWidget(badge, 0, Qt::AlignVCenter);
    header->addSpacing(6);
    QString reason = version.reason;
    // Underscores become spaces, so "MANUAL_SAVE_VERSION" is shown as "MANUAL SAVE VERSION".
    reason.replace(u'_', u' ');
    header->addWidget(paintedText(reason, text.labelMedium, m_theme.hintColor, false, row), 0,
                      Qt::AlignVCenter);
    if (isManualSave(version.reason)) {
        header->addSpacing(4);
        auto* copy = new QToolButton(row);
        const QString tooltip = QStringLiteral("Copy version text");
        // The version number makes each button's object name distinct within the list.
        copy->setObjectName(QStringLiteral("dialogVersionCopyButton-") +
                            QString::number(version.versionNumber));
        copy->setToolTip(tooltip);
        copy->setAccessibleName(tooltip);
        copy->setAutoRaise(true);
        copy->setIconSize(QSize(copyIconSize, copyIconSize));
        copy->setIcon(
            app_icon::icon(u"content_copy", QColor::fromRgba(m_theme.hintColor), copyIconSize));
        connect(copy, &QToolButton::clicked, this,
                [this, content = version.content] { copyVersionText(content); });
        header->addWidget(copy, 0, Qt::AlignVCenter);
    }
    header->addStretch();
    header->addWidget(paintedText(formatTimestamp(version.createdAt), text.labelSmall,
                                  m_theme.hintColor, false, row),
                      0, Qt::AlignVCenter);
    layout->addLayout(header);

    AppTextStyle body = text.bodyMedium;
    // The body text uses a line height of 1.45 × its size for easier reading.
    body.height = 1.45;
    layout->addWidget(paintedText(version.content, body, m_theme.colorScheme.onSurface, true, row));
    return row;
}

void DialogVersionHistorySheet::copyVersionText(const QString& text)
{
    // A clipboard failure arrives as an exception: it shows an error toast and skips the success
    // toast. Either toast is skipped when no callback is set.
    try {
        m_services.clipboard.setText(text);
    } catch (const std::exception&) {
        if (m_services.showToast)
            m_services.showToast(QStringLiteral("Could not copy the version text."), false);
        return;
    }
    if (m_services.showToast)
        m_services.showToast(copiedText, true);
}

int DialogVersionHistorySheet::panelHeight(int layerHeight) const
{
    // The result is truncated: a layer of 800 gives 450, and a layer of 801 gives 450 as well.
    return int(layerHeight * heightShare);
}

DialogVersionHistorySheet* showDialogVersionHistory(QWidget& context,
                                                    const DialogVersionRepository& versions,
                                                    const QString& dialogId,
                                                    DialogVersionHistorySheet::Services services,
                                                    const AppThemeData& theme)
{
    // The sheet is opened over the top-level window of context, with a query that watches only
    // dialogId.
    return new DialogVersionHistorySheet(*context.window(), versions.watchVersions(dialogId),
                                         std::move(services), theme);
}

} // namespace vellora
