/*
 * Shows the open-source notices in a stacked layout with three states: a spinner while waiting, a
 * message label for a failure or an empty answer, and a view with a package list beside the
 * selected package's title, count and text. The first show event triggers one registry request;
 * its answer is grouped by package and either fills the list or replaces it with a message. List
 * row 0 is a fixed header, so package i lives in row i + 1, and selectPackage and the list's row
 * signal translate between the two numberings.
 */
#include "presentation/screens/legal_documents/open_source_notices_pane.h"

#include "core/utils/future_watch.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/widgets/circular_progress_indicator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>

#include <exception>

namespace vellora {

namespace {

QLabel* plainLabel(const QString& text, const char* style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    setAppStyleClass(label, AppStyleClass::textStyleProperty, style);
    return label;
}

// Rethrows the stored failure only to read it: a std::exception gives its what() text, and
// anything else gives a fixed message.
QString noticesFailureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("The open-source notices could not be read.");
    }
}

} // namespace

OpenSourceNoticesPane::OpenSourceNoticesPane(const LicenseNoticeRegistry& registry, Clock& clock,
                                             const AppThemeData& theme, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
{
    setObjectName(QStringLiteral("legalOpenSourceNoticesPane"));
    m_stack = new QStackedLayout(this);

    m_loading = new QWidget(this);
    auto* centred = new QVBoxLayout(m_loading);
    // The spinner's animation is driven by the injected clock.
    auto* ring = new CircularProgressIndicator(clock, 28, 3, m_loading);
    ring->setColor(QColor::fromRgba(theme.colorScheme.primary));
    centred->addWidget(ring, 0, Qt::AlignCenter);
    m_stack->addWidget(m_loading);

    m_message = plainLabel(QString(), "bodyMedium", this);
    m_message->setObjectName(QStringLiteral("legalOpenSourceNoticesMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_stack->addWidget(m_message);

    m_noticesView = buildNoticesView();
    m_stack->addWidget(m_noticesView);
    // Starts on the spinner; the registry is not asked until the pane is first shown.
    m_stack->setCurrentWidget(m_loading);
}

QWidget* OpenSourceNoticesPane::buildNoticesView()
{
    auto* view = new QWidget(this);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(8);
    QLabel* heading = plainLabel(QStringLiteral("Licenses"), "titleLarge", view);
    heading->setFixedHeight(36);
    column->addWidget(heading);

    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    m_list = new QListWidget(view);
    m_list->setObjectName(QStringLiteral("legalOpenSourcePackageList"));
    m_list->setFixedWidth(listWidth);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setWordWrap(false);
    m_list->setAccessibleName(QStringLiteral("Packages"));
    // Row 0 is the header, so rows below 1 are ignored and row r selects package r - 1.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int listRow) {
        if (listRow >= 1)
            selectPackage(listRow - 1);
    });
    row->addWidget(m_list);

    auto* detail = new QWidget(view);
    detail->setMaximumWidth(detailMaxWidth);
    auto* detailColumn = new QVBoxLayout(detail);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    m_detailTitle = plainLabel(QString(), "titleMedium", detail);
    m_detailTitle->setObjectName(QStringLiteral("legalOpenSourcePackageTitle"));
    m_detailCount = plainLabel(QString(), "bodySmall", detail);
    m_detailCount->setObjectName(QStringLiteral("legalOpenSourcePackageCount"));
    setAppStyleClass(m_detailCount, AppStyleClass::textRoleProperty, AppStyleClass::secondaryText);
    auto* divider = new QFrame(detail);
    divider->setFrameShape(QFrame::HLine);
    m_detailText = new QTextEdit(detail);
    m_detailText->setObjectName(QStringLiteral("legalOpenSourceLicenseText"));
    m_detailText->setReadOnly(true);
    m_detailText->setAcceptRichText(false);
    m_detailText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_detailText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_detailText->setAccessibleName(QStringLiteral("License text"));
    setAppStyleClass(m_detailText, AppStyleClass::textStyleProperty, "bodySmall");
    detailColumn->addWidget(m_detailTitle);
    detailColumn->addWidget(m_detailCount);
    detailColumn->addWidget(divider);
    detailColumn->addWidget(m_detailText, 1);
    row->addWidget(detail, 1);
    column->addLayout(row, 1);
    return view;
}

void OpenSourceNoticesPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // m_requested makes later show events, such as switching tabs back, reuse the first answer
    // instead of asking again.
    if (!m_requested)
        load();
}

void OpenSourceNoticesPane::load()
{
    // Set before asking, so a request that fails is not retried on the next show.
    m_requested = true;
    QFuture<std::vector<LicenseEntry>> entries;
    try {
        // A registry that throws before returning a future is reported the same way as one whose
        // future fails.
        entries = m_registry.entries();
    } catch (...) {
        return showMessage(noticesFailureText(std::current_exception()));
    }
    // An absent result becomes an empty list and so the "No open-source notices found." message;
    // exceptions from reading the result or grouping land in the catch below.
    whenFinished(this, entries, [this](QFuture<std::vector<LicenseEntry>> finished) {
        try {
            showNotices(license_notices::groupByPackage(
                resultOf(finished).value_or(std::vector<LicenseEntry>())));
        } catch (...) {
            showMessage(noticesFailureText(std::current_exception()));
        }
    });
}

void OpenSourceNoticesPane::showMessage(const QString& text)
{
    m_message->setText(text);
    m_stack->setCurrentWidget(m_message);
}

void OpenSourceNoticesPane::showNotices(std::vector<OpenSourcePackageNotice> notices)
{
    // Kept even when empty, so packageNames and selectPackage see the same list the pane shows.
    m_notices = std::move(notices);
    if (m_notices.empty())
        return showMessage(QStringLiteral("No open-source notices found."));
    // Cleared first so a repeated call does not stack a second header and set of rows.
    m_list->clear();
    auto* header = new QListWidgetItem(
        QStringLiteral("Vellora\nThird-party open-source notices.\nBuilt with the Qt toolkit."),
        m_list);
    // Enabled but not selectable, so the header reads as text rather than as a package.
    header->setFlags(Qt::ItemIsEnabled);
    for (const OpenSourcePackageNotice& notice : m_notices) {
        auto* item = new QListWidgetItem(
            notice.packageName + u'\n' + license_notices::licenseCountText(notice.licenseCount()),
            m_list);
        item->setToolTip(notice.packageName);
    }
    m_stack->setCurrentWidget(m_noticesView);
    // Reapplies the last valid selection, clamped to the new list, and fills the detail side.
    selectPackage(m_selected);
}

void OpenSourceNoticesPane::selectPackage(int index)
{
    // Before loading, or after an empty answer, selection is ignored and m_selected keeps its old
    // value.
    if (m_notices.empty())
        return;
    // With five packages, index 9 selects 4 and index -3 selects 0.
    m_selected = std::clamp(index, 0, int(m_notices.size()) - 1);
    const OpenSourcePackageNotice& notice = m_notices[std::size_t(m_selected)];
    m_detailTitle->setText(notice.packageName);
    m_detailCount->setText(license_notices::licenseCountText(notice.licenseCount()));
    m_detailText->setPlainText(notice.licenseText);
    // Line height is applied after setPlainText, because replacing the text discards earlier block
    // formats.
    QTextCursor all(m_detailText->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat spacing;
    spacing.setLineHeight(135, QTextBlockFormat::ProportionalHeight);
    all.mergeBlockFormat(spacing);
    // Each newly selected notice starts at its top rather than at the previous scroll position.
    m_detailText->verticalScrollBar()->setValue(0);
    // Row is index + 1 because of the header; setting it only when different means the
    // currentRowChanged it emits calls back here once and stops at this check.
    if (m_list->currentRow() != m_selected + 1)
        m_list->setCurrentRow(m_selected + 1);
}

QStringList OpenSourceNoticesPane::packageNames() const
{
    QStringList names;
    for (const OpenSourcePackageNotice& notice : m_notices)
        names << notice.packageName;
    return names;
}

std::optional<QString> OpenSourceNoticesPane::messageText() const
{
    // Returns nullopt both while the spinner is up and while the notices are shown.
    if (m_stack->currentWidget() != m_message)
        return std::nullopt;
    return m_message->text();
}

bool OpenSourceNoticesPane::isLoading() const
{
    return m_stack->currentWidget() == m_loading;
}

} // namespace vellora

#include "moc_open_source_notices_pane.cpp"
