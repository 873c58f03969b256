/*
 * A page widget that lays out a top bar and a scroll area containing a hero card, a primary column
 * and a secondary column of status, binding and device cards. A child
 * `SyncAccountScreenController` holds the state. Each `changed` signal runs `rebuild`, which reads
 * the controller's snapshots and feeds them through the presentation functions into the cards. The
 * primary card is replaced only when the chosen panel changes; otherwise only its busy flags and
 * cooldowns are refreshed. `placeColumns` recomputes the column widths and direction on every
 * resize of the page or the viewport and on every show.
 */
#include "presentation/screens/sync_account/sync_account_screen.h"

#include "core/utils/future_watch.h"
#include "core/utils/text_editing_controller.h"
#include "presentation/screens/legal_documents/legal_documents_flows.h"
#include "presentation/screens/sync_account/account_form_parts.h"
#include "presentation/screens/sync_account/email_verification_form.h"
#include "presentation/screens/sync_account/library_binding_resolution_sheet.h"
#include "presentation/screens/sync_account/password_reset_forms.h"
#include "presentation/screens/sync_account/sync_account_auth_form.h"
#include "presentation/screens/sync_account/sync_account_cards.h"
#include "presentation/screens/sync_account/unsynced_changes_texts.h"
#include "presentation/screens/workspace_drawer/command_toasts.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/choice_dialog.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

namespace p = sync_account_presentation;
using Field = SyncAccountScreenController::Field;

// Maps the presentation tones to the toast tones. `info` and any unmatched value both give
// `PromptCopyToastTone::info`.
PromptCopyToastTone toastTone(p::ToastTone tone)
{
    switch (tone) {
    case p::ToastTone::success:
        return PromptCopyToastTone::success;
    case p::ToastTone::error:
        return PromptCopyToastTone::error;
    case p::ToastTone::info:
        break;
    }
    return PromptCopyToastTone::info;
}

// Plain text format, so the texts are never read as rich text, with word wrap so long hints fit
// the column width.
QLabel* accountHintLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setAppStyleClass(label, AppStyleClass::textStyleProperty, "bodySmall");
    setAppStyleClass(label, AppStyleClass::textRoleProperty, AppStyleClass::secondaryText);
    return label;
}

} // namespace

// Asks for the legal terms on this screen's page stack and records the answer on this device.
class SyncAccountScreen::LegalAcceptance final : public SyncAccountLegalAcceptance
{
public:
    // Holds only references, so the widget, the session manager and the acceptance controller must
    // outlive it. The screen owns it through `m_legal`.
    LegalAcceptance(QWidget& screen, AuthSessionManager& session,
                    LocalLegalAcceptanceController& acceptances)
        : m_screen(screen)
        , m_session(session)
        , m_acceptances(acceptances)
    {}

    QFuture<bool> ensureAccepted(const QString& source) override
    {
        return ensureCurrentLocalLegalAcceptance(m_screen, m_session, m_acceptances, source);
    }
    void markSent() override { markCurrentLocalLegalAcceptanceSent(m_session, m_acceptances); }

private:
    QWidget& m_screen;
    AuthSessionManager& m_session;
    LocalLegalAcceptanceController& m_acceptances;
};

SyncAccountScreen::SyncAccountScreen(SyncAccountServices services,
                                     SyncAccountInitialMode initialMode,
                                     SyncAccountScreenEnvironment environment, QWidget* parent)
    : QWidget(parent)
    , m_environment(std::move(environment))
    , m_legal(std::make_unique<LegalAcceptance>(*this, services.session,
                                                m_environment.legalAcceptances))
{
    setObjectName(u"syncAccountScreen"_s);
    setAccessibleName(u"Sync account"_s);
    // The controller is parented to the screen, so it is destroyed with it. It receives the
    // screen-owned legal adapter, the clock and the logger.
    m_controller = new SyncAccountScreenController(services, *m_legal, m_environment.clock,
                                                   m_environment.logger, initialMode, this);
    // The controller calls this with its count of unsynced changes and gets back a future bool.
    // Button index 1 is "Log out". Cancel (index 0) and a dialog that returns no choice both
    // resolve to false.
    m_controller->setLogoutConfirmation([this](int unsyncedChanges) {
        const QFuture<std::optional<int>> chosen =
            showChoiceDialog(*this, {.objectName = u"syncAccountLogoutDialog"_s,
                                     .title = unsynced_changes_texts::logoutTitle,
                                     .body = unsynced_changes_texts::logoutBody(unsyncedChanges),
                                     .buttons = {{u"Cancel"_s, AppStyleClass::textButton},
                                                 {u"Log out"_s, AppStyleClass::filledButton,
                                                  u"syncAccountConfirmLogoutButton"_s}}});
        // `continueOn` with this screen as context. `value_or(std::nullopt)` turns a future that
        // yields no result into "no choice", which also counts as false.
        return continueOn(this, chosen, [](QFuture<std::optional<int>> answered) {
            return resultOf(std::move(answered)).value_or(std::nullopt) == 1;
        });
    });
    const AppThemeData& theme = m_environment.theme;

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(buildTopBar());

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* canvas = new QWidget(m_scroll);
    canvas->setAutoFillBackground(false);
    auto* canvasLayout = new QHBoxLayout(canvas);
    canvasLayout->setContentsMargins(20, 16, 20, 28);
    m_content = new QWidget(canvas);
    canvasLayout->addWidget(m_content, 1, Qt::AlignTop | Qt::AlignHCenter);
    m_scroll->setWidget(canvas);
    // Watches the viewport as well as the page, because the viewport can change size without the
    // page doing so, and the column widths depend on the viewport width.
    m_scroll->viewport()->installEventFilter(this);
    page->addWidget(m_scroll, 1);

    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(syncAccountCardSpacing(theme, 20, Qt::Vertical));
    m_hero = new SyncAccountHeroCard(m_environment.clock, theme, m_content);
    column->addWidget(m_hero);

    m_columns = new QBoxLayout(QBoxLayout::LeftToRight);
    m_primarySlot = new QWidget(m_content);
    m_primarySlot->setObjectName(u"syncAccountPrimaryColumn"_s);
    auto* primaryLayout = new QVBoxLayout(m_primarySlot);
    primaryLayout->setContentsMargins(0, 0, 0, 0);
    m_secondary = new QWidget(m_content);
    m_secondary->setObjectName(u"syncAccountSecondaryColumn"_s);
    auto* secondary = new QVBoxLayout(m_secondary);
    secondary->setContentsMargins(0, 0, 0, 0);
    secondary->setSpacing(syncAccountCardSpacing(theme, 16, Qt::Vertical));

    auto* statusCard = new SyncAccountInfoCard(u"Session status"_s, {}, u"admin_panel_settings"_s,
                                               true, theme, m_secondary);
    m_status = new SyncAccountFactLines(u"syncAccountStatusSummary"_s, statusCard);
    statusCard->body()->addWidget(m_status);
    secondary->addWidget(statusCard);

    auto* bindingCard =
        new SyncAccountInfoCard(u"Library binding"_s, {}, u"link"_s, true, theme, m_secondary);
    m_bindingFacts = new SyncAccountFactLines(u"syncAccountLibraryBindingSummary"_s, bindingCard);
    bindingCard->body()->addWidget(m_bindingFacts);
    bindingCard->body()->addSpacing(12);
    // Starts empty; `rebuild` fills it.
    m_bindingDetail = accountHintLabel(QString(), bindingCard);
    bindingCard->body()->addWidget(m_bindingDetail);
    // The review offer, only for a guarded binding.
    m_reviewOffer = new QWidget(bindingCard);
    auto* offer = new QVBoxLayout(m_reviewOffer);
    offer->setContentsMargins(0, 10, 0, 0);
    offer->setSpacing(12);
    m_bindingHint = accountHintLabel(QString(), m_reviewOffer);
    offer->addWidget(m_bindingHint);
    m_review = new QPushButton(u"Review safe options"_s, m_reviewOffer);
    m_review->setObjectName(u"syncAccountLibraryResolutionButton"_s);
    m_review->setAccessibleName(m_review->text());
    m_review->setMinimumHeight(40);
    offer->addWidget(m_review);
    bindingCard->body()->addWidget(m_reviewOffer);
    // The button only emits the signal. The connection below opens the sheet, so anything else
    // listening to the signal sees the same request.
    connect(m_review, &QPushButton::clicked, this,
            &SyncAccountScreen::libraryBindingReviewRequested);
    secondary->addWidget(bindingCard);

    auto* deviceCard =
        new SyncAccountInfoCard(u"Client device"_s, {}, u"devices"_s, true, theme, m_secondary);
    m_deviceId = new QLabel(deviceCard);
    m_deviceId->setObjectName(u"syncAccountDeviceId"_s);
    m_deviceId->setTextFormat(Qt::PlainText);
    m_deviceId->setWordWrap(true);
    m_deviceId->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_deviceId->setStyleSheet(u"font-weight: 700;"_s);
    deviceCard->body()->addWidget(m_deviceId);
    secondary->addWidget(deviceCard);
    secondary->addStretch(1);

    m_columns->addWidget(m_primarySlot);
    m_columns->addWidget(m_secondary);
    column->addLayout(m_columns);
    column->addStretch(1);

    connect(this, &SyncAccountScreen::libraryBindingReviewRequested, this,
            &SyncAccountScreen::openLibraryBindingResolution);
    // Every controller change rebuilds all cards.
    connect(m_controller, &SyncAccountScreenController::changed, this, &SyncAccountScreen::rebuild);
    connect(m_controller, &SyncAccountScreenController::noticeShown, this,
            &SyncAccountScreen::showNotice);
    // `rebuild` runs first so the primary card exists. `placeColumns` may see a zero-width
    // viewport before the page is shown, which gives a body width of -40, a stacked layout and a
    // content width of 0. `showEvent` places the columns again.
    rebuild();
    placeColumns();
}

// Tells the controller it is no longer attached before the destructor finishes. The controller
// itself, as a child, is deleted afterwards by `QObject`.
SyncAccountScreen::~SyncAccountScreen()
{
    m_controller->setAttached(false);
}

QWidget* SyncAccountScreen::buildTopBar()
{
    auto* bar = new QWidget(this);
    setAppStyleClass(bar, AppStyleClass::surfaceProperty, AppStyleClass::topBar);
    bar->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 16, 6);
    auto* back = new QToolButton(bar);
    back->setObjectName(u"syncAccountBackButton"_s);
    back->setIcon(app_icon::icon(u"arrow_back",
                                 QColor::fromRgba(m_environment.theme.colorScheme.onSurface), 22));
    back->setIconSize(QSize(22, 22));
    back->setAutoRaise(true);
    back->setToolTip(u"Back"_s);
    back->setAccessibleName(u"Back"_s);
    // Back emits the same `closeRequested` as a bare Escape.
    connect(back, &QToolButton::clicked, this, &SyncAccountScreen::closeRequested);
    auto* title = new QLabel(u"Sync account"_s, bar);
    title->setTextFormat(Qt::PlainText);
    setAppStyleClass(title, AppStyleClass::textStyleProperty, "titleLarge");
    row->addWidget(back);
    row->addWidget(title, 1);
    return bar;
}

// Takes the session facts once and passes them to the hero, the status card and the binding lines,
// so all three read the same snapshot.
void SyncAccountScreen::rebuild()
{
    const SyncAccountScreenController& c = *m_controller;
    const p::SessionFacts session = c.sessionFacts();
    const p::HeroInputs hero = c.heroInputs();
    m_hero->setContent(p::heroFor(hero), p::heroKey(hero), session.userEmail);
    rebuildPrimary();

    m_status->setLines(p::statusLines(session));
    const p::BindingFacts binding = c.bindingFacts();
    m_bindingFacts->setLines(p::bindingFactLines(binding, session));
    m_bindingDetail->setText(
        p::bindingDetailSentence(binding.compatibility, binding.binding.has_value()));
    const std::optional<QString> hint = p::bindingReviewHint(binding.compatibility);
    m_bindingHint->setText(hint.value_or(QString()));
    // The review offer is visible exactly when a hint exists, which is only for `mismatch` and
    // `legacyConflict`.
    m_reviewOffer->setVisible(hint.has_value());
    // A missing device id is shown as "Unavailable".
    m_deviceId->setText(c.deviceId().value_or(u"Unavailable"_s));
}

// There are three outcomes. If the panel is unchanged, only the flags are refreshed. If the switch
// is between sign-in and registration and the current form is an auth form, only the heading
// changes and the typed inputs stay. Anything else replaces the whole card.
void SyncAccountScreen::rebuildPrimary()
{
    const p::PanelContent content = m_controller->panel();
    if (m_shownPanel == content.panel) {
        refreshPrimaryFlags();
        return;
    }
    // Log in and Register are one form in two modes: switching keeps what was typed and the
    // errors shown, and lets the display name slide in or out.
    const auto isModeOfTheForm = [](std::optional<p::Panel> panel) {
        return panel == p::Panel::signIn || panel == p::Panel::registration;
    };
    // The cast confirms that the current form really is an auth form. A device-refresh panel also
    // uses an auth form, but it is not part of this pair, so moving from refresh to sign-in
    // rebuilds the form and restores the mode switch and the default submit label.
    if (isModeOfTheForm(m_shownPanel) && isModeOfTheForm(content.panel) &&
        qobject_cast<SyncAccountAuthForm*>(m_form)) {
        m_shownPanel = content.panel;
        m_primaryCard->setHeading(content.title, content.subtitle, content.icon);
        refreshPrimaryFlags();
        return;
    }
    m_shownPanel = content.panel;
    // Deleting the card destroys its children, including the form and the logout button. Both
    // pointers are cleared so `refreshPrimaryFlags` does not touch the destroyed widgets.
    delete m_primaryCard;
    m_form = nullptr;
    m_logout = nullptr;
    m_primaryCard = new SyncAccountInfoCard(content.title, content.subtitle, content.icon, false,
                                            m_environment.theme, m_primarySlot);
    m_primaryCard->setObjectName(u"syncAccountPrimaryPanel"_s);
    m_primaryCard->body()->addWidget(buildPrimaryContent(content.panel));
    m_primarySlot->layout()->addWidget(m_primaryCard);
    refreshPrimaryFlags();
}

// Every form is bound to the controller's field handles, and its callbacks call the controller
// through a raw pointer. `m_form` or `m_logout` is set so `refreshPrimaryFlags` can find the form
// later.
QWidget* SyncAccountScreen::buildPrimaryContent(p::Panel panel)
{
    SyncAccountScreenController* c = m_controller;
    Clock& clock = m_environment.clock;
    const AppThemeData& theme = m_environment.theme;
    switch (panel) {
    case p::Panel::authUnavailable:
        return accountHintLabel(
            u"Configure sync push or pull URLs first. Auth uses the same backend "
            u"base URLs as sync."_s,
            m_primaryCard);
    case p::Panel::resetRequest:
        m_form =
            new PasswordResetRequestForm({.email = c->field(Field::email),
                                          .onSubmit = [c] { return c->requestPasswordReset(); },
                                          .onBackToLogin =
                                              [c] {
                                                  c->backToLoginFromPasswordReset();
                                              }},
                                         clock, theme, m_primaryCard);
        return m_form;
    case p::Panel::resetConfirm:
        // The shown email is trimmed, and a missing email becomes empty text.
        m_form = new PasswordResetConfirmForm(
            {.email = c->passwordResetEmail().value_or(QString()).trimmed(),
             .code = c->field(Field::resetCode),
             .newPassword = c->field(Field::newPassword),
             .confirmPassword = c->field(Field::confirmPassword),
             .onConfirm = [c] { return c->confirmPasswordReset(); },
             .onRequestNewCode = [c] { return c->requestNewPasswordResetCode(); },
             .onBackToLogin =
                 [c] {
                     c->backToLoginFromPasswordReset();
                 }},
            clock, theme, m_primaryCard);
        return m_form;
    case p::Panel::verification:
        m_form = new EmailVerificationForm(
            {.email = c->pendingVerificationEmail().value_or(QString()).trimmed(),
             .code = c->field(Field::verificationCode),
             .onConfirm = [c] { return c->confirmVerification(); },
             .onResend = [c] { return c->resendVerification(); },
             .onBackToLogin =
                 [c] {
                     c->backToLoginFromVerification();
                 }},
            clock, theme, m_primaryCard);
        return m_form;
    case p::Panel::deviceSessionRefresh:
    case p::Panel::signIn:
    case p::Panel::registration: {
        // The device-refresh panel reuses the auth form without the mode switch and without the
        // forgot-password action, and gives it its own submit label.
        const bool refresh = panel == p::Panel::deviceSessionRefresh;
        auto* form = new SyncAccountAuthForm(
            {.email = c->field(Field::email),
             .password = c->field(Field::password),
             .displayName = c->field(Field::displayName),
             .onModeChanged = [c](SyncAccountFormMode mode) { c->changeMode(mode); },
             .onSubmit = [c] { return c->submit(); },
             .showModeSwitch = !refresh,
             .onForgotPassword = refresh ? std::function<void()>() : std::function<void()>([c] {
                 c->openPasswordResetRequest();
             })},
            c->mode(), clock, theme, m_primaryCard);
        if (refresh)
            form->setSubmitLabel(u"Sign in again to refresh this device’s session."_s);
        m_form = form;
        return m_form;
    }
    case p::Panel::sessionActions:
        break;
    }
    m_logout = new AccountActionButton(u"logout"_s, AccountActionButton::Look::filled, clock, theme,
                                       m_primaryCard);
    m_logout->setObjectName(u"syncAccountLogoutButton"_s);
    m_logout->setLabel(u"Log out"_s);
    // The button style pads 8 above and below the content: 38 + 16 = 54.
    m_logout->setStyleSheet(u"min-height: 38px; max-height: 38px;"_s);
    // Connected with the controller as context, so the connection is dropped if the controller is
    // destroyed first.
    connect(m_logout, &QPushButton::clicked, c, [c] { c->logout(); });
    return m_logout;
}

// Which cast succeeds decides which controller flags are pushed into the form. The mode is written
// only when it differs, so an unchanged mode does not reset the form.
void SyncAccountScreen::refreshPrimaryFlags()
{
    const SyncAccountScreenController& c = *m_controller;
    if (m_logout) {
        m_logout->setBusy(c.isSubmitting());
        m_logout->setEnabled(!c.isSubmitting());
    }
    if (auto* auth = qobject_cast<SyncAccountAuthForm*>(m_form)) {
        if (auth->mode() != c.mode())
            auth->setMode(c.mode());
        auth->setBusy(c.isSubmitting());
    } else if (auto* verification = qobject_cast<EmailVerificationForm*>(m_form)) {
        verification->setBusy(c.isVerifyingEmail());
        verification->setResending(c.isResendingVerification());
        verification->setResendAvailableAt(c.verificationResendCooldownEndsAt());
    } else if (auto* request = qobject_cast<PasswordResetRequestForm*>(m_form)) {
        request->setBusy(c.isRequestingPasswordReset());
        request->setCooldownEndsAt(c.passwordResetCooldownEndsAt());
    } else if (auto* confirm = qobject_cast<PasswordResetConfirmForm*>(m_form)) {
        confirm->setBusy(c.isConfirmingPasswordReset());
        // The confirm form shows "requesting new code" from the same reset-request flag, and it
        // shares one cooldown with the request form.
        confirm->setRequestingNewCode(c.isRequestingPasswordReset());
        confirm->setCooldownEndsAt(c.passwordResetCooldownEndsAt());
    }
}

void SyncAccountScreen::placeColumns()
{
    // Subtracts the canvas's left and right margins (20 + 20). For example, a 1200-px viewport
    // gives a body width of 1160, which is side by side.
    const int bodyWidth = m_scroll->viewport()->width() - 40;
    m_sideBySide = p::columnsSideBySide(bodyWidth);
    const int contentWidth = std::max(0, std::min(bodyWidth, maximumContentWidth));
    m_content->setFixedWidth(contentWidth);
    if (m_sideBySide) {
        m_columns->setDirection(QBoxLayout::LeftToRight);
        const int spacing = syncAccountCardSpacing(m_environment.theme, 20, Qt::Horizontal);
        m_columns->setSpacing(spacing);
        // The primary column takes 11/20 of the content width after a fixed 20-px gap, capped by
        // `maximumPrimaryWidth`. For example, a content width of 1000 gives (1000 - 20) * 11 / 20
        // = 539 when the cap is not lower.
        const int primary = std::min(maximumPrimaryWidth, (contentWidth - 20) * 11 / 20);
        m_primarySlot->setFixedWidth(primary);
        // Both widths fixed: the heights the wrapped texts need are measured at the widths the
        // columns get.
        m_secondary->setFixedWidth(std::max(0, contentWidth - spacing - primary));
        m_columns->setAlignment(m_primarySlot, Qt::AlignTop);
        m_columns->setAlignment(m_secondary, Qt::AlignTop);
    } else {
        // When stacked, both columns get the same width, at most `maximumPrimaryWidth`. For
        // example, a 700-px viewport gives a body of 660, and each column is then at most 660.
        m_columns->setDirection(QBoxLayout::TopToBottom);
        m_columns->setSpacing(syncAccountCardSpacing(m_environment.theme, 16, Qt::Vertical));
        const int width = std::min(maximumPrimaryWidth, std::max(0, contentWidth));
        m_primarySlot->setFixedWidth(width);
        m_secondary->setFixedWidth(width);
        m_columns->setAlignment(m_primarySlot, Qt::AlignHCenter);
        m_columns->setAlignment(m_secondary, Qt::AlignHCenter);
    }
}

void SyncAccountScreen::openLibraryBindingResolution()
{
    const SyncAccountServices& services = m_controller->services();
    // The sheet is built on the top-level window, not inside this page, so it can cover the whole
    // window.
    auto* sheet = new LibraryBindingResolutionSheet(
        *window(),
        {.session = services.session,
         .binding = services.binding,
         .clock = m_environment.clock,
         .logger = m_environment.logger,
         .showNotice =
             [screen = QPointer<SyncAccountScreen>(this)](const p::Notice& notice) {
                 // The `QPointer` lets a notice that arrives after the screen is gone be dropped
                 // instead of reaching a deleted widget.
                 if (screen)
                     screen->showNotice(notice);
             }},
        m_environment.theme);
    // The sheet belongs to this page: it goes when the page goes.
    connect(this, &QObject::destroyed, sheet, &DismissibleWindowLayer::close);
}

void SyncAccountScreen::showNotice(const p::Notice& notice)
{
    m_environment.toasts.show(notice.text, toastTone(notice.tone), notice.durationMs);
}

void SyncAccountScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The page and the viewport are both watched, so a resize of either re-places the columns.
    placeColumns();
}

bool SyncAccountScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        placeColumns();
    return QWidget::eventFilter(watched, event);
}

void SyncAccountScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeColumns();
    // The columns are placed again on every show, but the initial review is scheduled only once
    // for the screen's lifetime.
    if (m_initialReviewScheduled)
        return;
    m_initialReviewScheduled = true;
    // After the first frame, as the page is on screen.
    QTimer::singleShot(0, this, [this] {
        whenFinished(this, m_controller->openInitialLibraryBindingReviewIfNeeded(),
                     [this](QFuture<bool> decided) {
                         if (resultOf(decided).value_or(false))
                             emit libraryBindingReviewRequested();
                     });
    });
}

void SyncAccountScreen::keyPressEvent(QKeyEvent* event)
{
    // Only an Escape with no modifiers closes the page; Shift+Escape and similar combinations go
    // to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        emit closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SyncAccountScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Paints the page gradient over the whole widget on every paint; the event's region is not
    // used.
    paintAppPageGradient(painter, rect(), m_environment.theme);
}

} // namespace vellora

#include "moc_sync_account_screen.cpp"
