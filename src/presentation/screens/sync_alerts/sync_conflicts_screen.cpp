/*
 * A Qt screen that lists sync alerts in a scroll area below a top bar with a back button. reload
 * asks the injected services for the staged conflicts and, when that service is set, for the
 * failed changes. It then replaces the scroll content with an error card that offers Retry, an
 * empty-state card, or a column of cards. The column holds failed changes first, then conflicts,
 * each built from its card model. Card buttons call acknowledge, openAffected or settle; these
 * call the services and then reload. m_acknowledging and m_opening hold the ids of entries whose
 * call is still running, which blocks repeat clicks.
 */
#include "presentation/screens/sync_alerts/sync_conflicts_screen.h"

#include "core/logging/app_logger.h"
#include "presentation/screens/sync_alerts/sync_alert_card_model.h"
#include "presentation/screens/workspace_drawer/command_toasts.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/painted_text.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vellora {

namespace {

// Maximum width of the centred error and empty-state cards.
constexpr int messageCardWidth = 420;
// Vertical space between cards in the listing.
constexpr int cardGap = 12;

// Plain-text format makes angle brackets in messages or ids show literally instead of as markup.
// The label wraps and can be selected with the mouse. textStyle names the style class applied to
// it.
QLabel* wrappedPlainLabel(const QString& text, const char* textStyle, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setAppStyleClass(label, AppStyleClass::textStyleProperty, textStyle);
    return label;
}

// The key becomes the object name, so every card can be looked up by it, e.g. "syncConflictCard-"
// plus the entry id. WA_StyledBackground lets the stylesheet paint the card surface on a plain
// QWidget.
QWidget* cardFrame(const QString& key, QWidget* parent)
{
    auto* card = new QWidget(parent);
    card->setObjectName(key);
    setAppStyleClass(card, AppStyleClass::surfaceProperty, AppStyleClass::card);
    card->setAttribute(Qt::WA_StyledBackground);
    return card;
}

} // namespace

SyncConflictsScreen::SyncConflictsScreen(SyncConflictsScreenServices services,
                                         const AppThemeData& theme, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_theme(theme)
{
    setObjectName(QStringLiteral("sync-conflicts-screen"));
    setAccessibleName(QStringLiteral("Sync alerts"));
    // StrongFocus lets the screen take keyboard focus, so Escape reaches keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(buildTopBar());
    m_scroll = new QScrollArea(this);
    // A resizable scroll widget is stretched to the viewport, which the centring stretches in
    // messageCard rely on.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The viewport stays transparent so the page gradient from paintEvent shows through.
    m_scroll->viewport()->setAutoFillBackground(false);
    page->addWidget(m_scroll, 1);
    // The first listing runs inside the constructor, so the services must already be callable
    // here.
    reload();
}

QWidget* SyncConflictsScreen::buildTopBar()
{
    auto* bar = new QWidget(this);
    setAppStyleClass(bar, AppStyleClass::surfaceProperty, AppStyleClass::topBar);
    bar->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 16, 6);
    auto* back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("syncConflictsBackButton"));
    back->setIcon(
        app_icon::icon(u"arrow_back", QColor::fromRgba(m_theme.colorScheme.onSurface), 22));
    back->setIconSize(QSize(22, 22));
    back->setAutoRaise(true);
    back->setToolTip(QStringLiteral("Back"));
    back->setAccessibleName(QStringLiteral("Back"));
    // The click is forwarded straight to the closeRequested signal.
    connect(back, &QToolButton::clicked, this, &SyncConflictsScreen::closeRequested);
    row->addWidget(back);
    auto* title = new QLabel(QStringLiteral("Sync alerts"), bar);
    title->setTextFormat(Qt::PlainText);
    setAppStyleClass(title, AppStyleClass::textStyleProperty, "titleLarge");
    row->addWidget(title, 1);
    return bar;
}

void SyncConflictsScreen::reload()
{
    std::vector<ConflictStagingEntry> entries;
    std::vector<FailedSyncChange> failedChanges;
    // list is always called and listFailedChanges only when it is set. If either throws, any
    // failed changes already fetched are dropped and only the error card is shown.
    try {
        entries = m_services.list();
        if (m_services.listFailedChanges)
            failedChanges = m_services.listFailedChanges();
    } catch (const std::exception& error) {
        AppLogger::instance().warning(QStringLiteral("sync alerts could not be listed"),
                                      LogCategory::sync, {},
                                      errorLogValue(std::current_exception()));
        // The exception's message becomes the card body, and the card's Retry button calls reload.
        show(messageCard(QStringLiteral("syncConflictsErrorState"), QStringLiteral("sync_problem"),
                         QStringLiteral("Unable to load sync alerts"),
                         QString::fromUtf8(error.what()), true));
        return;
    }
    // The empty state needs both lists to be empty.
    if (entries.empty() && failedChanges.empty()) {
        show(messageCard(QStringLiteral("syncConflictsEmptyState"),
                         QStringLiteral("check_circle_outline"), QStringLiteral("No sync alerts"),
                         QStringLiteral("Conversation and prompt conflicts are kept "
                                        "automatically as separate copies. Sync alerts appear "
                                        "only when automatic handling needs attention."),
                         false));
        return;
    }
    // Created without a parent; setWidget in show makes the scroll area its owner.
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(cardGap);
    // Failed changes come before conflicts, each group in the order the services returned it.
    for (const FailedSyncChange& change : failedChanges)
        column->addWidget(failedChangeCard(change));
    for (const ConflictStagingEntry& entry : entries)
        column->addWidget(alertCard(entry));
    column->addStretch(1);
    show(list);
}

void SyncConflictsScreen::show(QWidget* content)
{
    content->setAutoFillBackground(false);
    // The button that asked for the reload may be in what goes: it goes once its click is over.
    if (QWidget* previous = m_scroll->takeWidget()) {
        // Disabled and hidden straight away, so the old cards take no further clicks before their
        // deferred deletion.
        previous->setEnabled(false);
        previous->hide();
        previous->deleteLater();
    }
    // The scroll area takes ownership of the new content.
    m_scroll->setWidget(content);
}

QWidget* SyncConflictsScreen::messageCard(const QString& key, const QString& icon,
                                          const QString& title, const QString& body,
                                          bool offersRetry)
{
    // Parentless like the listing; show adopts it.
    auto* holder = new QWidget;
    auto* centre = new QVBoxLayout(holder);
    auto* card = cardFrame(key, holder);
    card->setMaximumWidth(messageCardWidth);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(10);
    auto* glyph = new QLabel(card);
    glyph->setPixmap(
        app_icon::icon(icon, QColor::fromRgba(m_theme.colorScheme.primary), 36).pixmap(36, 36));
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    QLabel* heading = wrappedPlainLabel(title, "titleMedium", card);
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    QLabel* text = wrappedPlainLabel(body, "bodyMedium", card);
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    if (offersRetry) {
        auto* retry = new QPushButton(QStringLiteral("Retry"), card);
        retry->setObjectName(QStringLiteral("syncConflictsRetryButton"));
        retry->setAccessibleName(retry->text());
        setAppStyleClass(retry, AppStyleClass::buttonProperty, AppStyleClass::filledButton);
        connect(retry, &QPushButton::clicked, this, &SyncConflictsScreen::reload);
        column->addWidget(retry, 0, Qt::AlignHCenter);
    }
    // Equal stretches above and below centre the card vertically. The maximum width together with
    // AlignHCenter centres it horizontally.
    centre->addStretch(1);
    centre->addWidget(card, 0, Qt::AlignHCenter);
    centre->addStretch(1);
    return holder;
}

QWidget* SyncConflictsScreen::alertCard(const ConflictStagingEntry& entry)
{
    const SyncAlertCardModel model = SyncAlertCardModel::of(entry);
    // No parent yet; adding it to the column in reload reparents it.
    auto* card = cardFrame(QStringLiteral("syncConflictCard-") + entry.id, nullptr);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(8);

    column->addLayout(cardHeader(card, model.title, model.kindLine));
    addMetaLines(column, card, model.metaLines);
    if (model.remoteNotIncludedLine)
        column->addWidget(wrappedPlainLabel(*model.remoteNotIncludedLine, "bodyMedium", card));
    for (const SyncAlertSnapshotSection& section : model.sections) {
        column->addWidget(wrappedPlainLabel(section.title, "labelLarge", card));
        // JSON is drawn with the system fixed-width font and the bodySmall style recoloured to
        // onSurface, so indentation lines up.
        auto* json = new PaintedText(card);
        json->setFontFamilyFrom(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        AppTextStyle style = m_theme.textTheme.bodySmall;
        style.color = m_theme.colorScheme.onSurface;
        json->setTextStyle(style);
        json->setText(section.json);
        column->addWidget(json);
    }
    QLabel* explanation = wrappedPlainLabel(model.explanation, "bodySmall", card);
    setAppStyleClass(explanation, AppStyleClass::textRoleProperty, AppStyleClass::secondaryText);
    column->addWidget(explanation);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Read once, when the card is built. A card rebuilt while its id is being acknowledged or
    // opened gets disabled buttons. The reload that follows a successful call rebuilds the card
    // with them enabled again.
    const bool busy = isBusy(entry.id);
    auto* open = new QPushButton(QStringLiteral("Open affected item"), card);
    open->setObjectName(QStringLiteral("openSyncConflict-") + entry.id);
    open->setAccessibleName(open->text());
    open->setIcon(
        app_icon::icon(u"open_in_new", QColor::fromRgba(m_theme.colorScheme.primary), 18));
    open->setEnabled(!busy);
    // The lambda keeps its own copy of the entry, so the handler does not depend on the list that
    // built the card.
    connect(open, &QPushButton::clicked, this, [this, entry] { openAffected(entry); });
    buttons->addWidget(open);
    if (model.offersAcknowledge) {
        auto* acknowledge = new QPushButton(QStringLiteral("Acknowledge"), card);
        acknowledge->setObjectName(QStringLiteral("acknowledgeSyncConflict-") + entry.id);
        acknowledge->setAccessibleName(acknowledge->text());
        acknowledge->setIcon(
            app_icon::icon(u"done", QColor::fromRgba(m_theme.colorScheme.onPrimary), 18));
        setAppStyleClass(acknowledge, AppStyleClass::buttonProperty, AppStyleClass::filledButton);
        acknowledge->setEnabled(!busy);
        connect(acknowledge, &QPushButton::clicked, this,
                [this, entry] { this->acknowledge(entry); });
        buttons->addWidget(acknowledge);
    }
    column->addLayout(buttons);
    return card;
}

QWidget* SyncConflictsScreen::failedChangeCard(const FailedSyncChange& change)
{
    const FailedSyncChangeCardModel model = FailedSyncChangeCardModel::of(change);
    // The mutation's client id keys the card and its buttons' object names.
    const QString& id = change.entry.clientMutationId;
    auto* card = cardFrame(QStringLiteral("failedSyncChangeCard-") + id, nullptr);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(8);
    column->addLayout(cardHeader(card, model.title, model.kindLine));
    addMetaLines(column, card, model.metaLines);
    QLabel* explanation = wrappedPlainLabel(model.explanation, "bodySmall", card);
    setAppStyleClass(explanation, AppStyleClass::textRoleProperty, AppStyleClass::secondaryText);
    column->addWidget(explanation);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* drop = new QPushButton(QStringLiteral("Drop"), card);
    drop->setObjectName(QStringLiteral("dropSyncChange-") + id);
    drop->setAccessibleName(drop->text());
    drop->setIcon(
        app_icon::icon(u"delete_outline", QColor::fromRgba(m_theme.colorScheme.primary), 18));
    // Drop and Retry share settle; the flag picks the service, false for drop and true for retry.
    connect(drop, &QPushButton::clicked, this, [this, change] { settle(change, false); });
    buttons->addWidget(drop);
    auto* retry = new QPushButton(QStringLiteral("Retry"), card);
    retry->setObjectName(QStringLiteral("retrySyncChange-") + id);
    retry->setAccessibleName(retry->text());
    retry->setIcon(app_icon::icon(u"refresh", QColor::fromRgba(m_theme.colorScheme.onPrimary), 18));
    setAppStyleClass(retry, AppStyleClass::buttonProperty, AppStyleClass::filledButton);
    connect(retry, &QPushButton::clicked, this, [this, change] { settle(change, true); });
    buttons->addWidget(retry);
    column->addLayout(buttons);
    return card;
}

QLayout* SyncConflictsScreen::cardHeader(QWidget* card, const QString& title,
                                         const QString& kindLine) const
{
    auto* header = new QHBoxLayout;
    auto* tile = new QLabel(card);
    tile->setPixmap(app_icon::icon(u"sync_problem", QColor::fromRgba(m_theme.colorScheme.error), 24)
                        .pixmap(24, 24));
    header->addWidget(tile, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->addWidget(wrappedPlainLabel(title, "titleMedium", card));
    QLabel* kind = wrappedPlainLabel(kindLine, "labelLarge", card);
    setAppStyleClass(kind, AppStyleClass::textRoleProperty, AppStyleClass::errorContent);
    titles->addWidget(kind);
    header->addLayout(titles, 1);
    return header;
}

void SyncConflictsScreen::addMetaLines(QVBoxLayout* column, QWidget* card,
                                       const std::vector<std::pair<QString, QString>>& lines)
{
    for (const auto& [label, value] : lines) {
        // The plain text is replaced at once by rich text that shows the label in bold. Both parts
        // are HTML-escaped, so label "Entity" with value "a<b" becomes "<b>Entity</b>: a&lt;b" and
        // shows the value literally.
        QLabel* line = wrappedPlainLabel(label + QStringLiteral(": ") + value, "bodyMedium", card);
        line->setTextFormat(Qt::RichText);
        line->setText(
            QStringLiteral("<b>%1</b>: %2").arg(label.toHtmlEscaped(), value.toHtmlEscaped()));
        column->addWidget(line);
    }
}

void SyncConflictsScreen::settle(const FailedSyncChange& change, bool retry)
{
    // Binds to whichever service the flag picks. If that service is unset, the button does
    // nothing: no call, no toast, no reload.
    const auto& act = retry ? m_services.retryFailedChange : m_services.dropFailedChange;
    if (!act)
        return;
    try {
        // Unlike acknowledge and openAffected, a failure here is logged and not rethrown, and the
        // list is still reloaded.
        act(change);
    } catch (...) {
        // The card shows the entry as it now stands.
        AppLogger::instance().warning(QStringLiteral("a failed sync change could not be settled"),
                                      LogCategory::sync, {},
                                      errorLogValue(std::current_exception()));
        reload();
        return;
    }
    // Only a successful retry shows a toast; a successful drop only reloads.
    if (retry)
        m_services.toasts.show(QStringLiteral("The change will be sent with the next sync."),
                               PromptCopyToastTone::info);
    reload();
}

// An id counts as busy while either action for it is running.
bool SyncConflictsScreen::isBusy(const QString& id) const
{
    return m_acknowledging.contains(id) || m_opening.contains(id);
}

void SyncConflictsScreen::acknowledge(const ConflictStagingEntry& entry)
{
    // A click for an id whose call is still running is ignored.
    if (isBusy(entry.id))
        return;
    m_acknowledging.insert(entry.id);
    try {
        m_services.acknowledge(entry);
    } catch (...) {
        // The card is usable again; the failure goes to the event loop's report.
        m_acknowledging.remove(entry.id);
        // The exception propagates, so no reload happens after a failed acknowledge.
        throw;
    }
    // The id is removed before reload, so the rebuilt card's buttons are enabled again.
    m_acknowledging.remove(entry.id);
    reload();
}

void SyncConflictsScreen::openAffected(const ConflictStagingEntry& entry)
{
    if (isBusy(entry.id))
        return;
    m_opening.insert(entry.id);
    SyncConflictOpenOutcome outcome;
    try {
        outcome = m_services.open(entry);
    } catch (...) {
        // Cleared before rethrowing, so later clicks on this entry are not ignored forever.
        m_opening.remove(entry.id);
        throw;
    }
    m_opening.remove(entry.id);
    // An opened item closes the screen. Otherwise a toast shows the service's message, or the
    // default text when the service gave none.
    if (outcome.opened) {
        emit closeRequested();
        return;
    }
    m_services.toasts.show(
        outcome.message.value_or(QStringLiteral("Unable to open the affected item.")),
        PromptCopyToastTone::info);
}

void SyncConflictsScreen::keyPressEvent(QKeyEvent* event)
{
    // Only Escape without modifiers closes the screen; other keys and Escape with modifiers go to
    // the base handler.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        emit closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SyncConflictsScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The whole widget rect is filled with the page gradient; no base paint runs.
    paintAppPageGradient(painter, rect(), m_theme);
}

} // namespace vellora
