/*
 * Shows a sheet that explains why sync is off for this library, lists the binding and session
 * facts, and offers sign-out, recheck and continue-locally buttons. Its texts come from the
 * presentation helpers. refresh() rebuilds them whenever the session or binding controller emits
 * changed, and also at the start and end of each action. Sign-out and recheck go through
 * runAction(), which records the single running action. All three buttons are then disabled and
 * the running one shows busy until its future ends. The panel height follows the content and is
 * placed again after each refresh.
 */
#include "presentation/screens/sync_account/library_binding_resolution_sheet.h"

#include "core/logging/app_logger.h"
#include "core/utils/captured_failure.h"
#include "core/utils/future_watch.h"
#include "presentation/screens/sync_account/account_form_parts.h"
#include "presentation/screens/sync_account/sync_account_cards.h"
#include "presentation/theme/app_style_classes.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

namespace p = sync_account_presentation;

// Plain text keeps markup-like characters in titles and summaries from being read as rich text.
// Word wrap lets long texts grow in height, which panelHeight() measures.
QLabel* sheetLabel(const QString& text, const char* textStyle, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setAppStyleClass(label, AppStyleClass::textStyleProperty, textStyle);
    return label;
}

} // namespace

LibraryBindingResolutionSheet::LibraryBindingResolutionSheet(QWidget& window, Services services,
                                                             const AppThemeData& theme)
    : DockedModalSheet(window, sheetKey, u"Library binding"_s, theme)
    , m_services(std::move(services))
{
    // The outer layout has no margins, so the scroll area fills the whole panel.
    auto* outer = new QVBoxLayout(panel());
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(panel());
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // Both the viewport and the content leave background filling off, so the panel's own
    // background shows behind the scrolled column.
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(m_scroll);
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 8, 20, 24);
    column->setSpacing(0);

    m_title = sheetLabel(QString(), "titleLarge", content);
    m_title->setStyleSheet(u"font-weight: 700;"_s);
    column->addWidget(m_title);
    column->addSpacing(10);
    m_summary = sheetLabel(QString(), "bodyMedium", content);
    m_summary->setObjectName(u"syncAccountResolutionSummary"_s);
    column->addWidget(m_summary);
    column->addSpacing(18);

    auto* factsBox = new QWidget(content);
    factsBox->setObjectName(u"syncAccountResolutionFactsBox"_s);
    // A plain QWidget paints a stylesheet border only with WA_StyledBackground set. The id
    // selector keeps the rounded border on this box and off the facts widget inside it.
    factsBox->setAttribute(Qt::WA_StyledBackground);
    factsBox->setStyleSheet(
        u"#syncAccountResolutionFactsBox { border: 1px solid %1; "
        u"border-radius: 18px; }"_s.arg(QColor::fromRgba(theme.colorScheme.outlineVariant).name()));
    auto* factsLayout = new QVBoxLayout(factsBox);
    factsLayout->setContentsMargins(14, 14, 14, 14);
    m_facts = new SyncAccountFactLines(u"syncAccountResolutionFacts"_s, factsBox);
    factsLayout->addWidget(m_facts);
    column->addWidget(factsBox);
    column->addSpacing(18);

    column->addWidget(sheetLabel(u"Safe actions"_s, "titleSmall", content));
    column->addSpacing(10);
    // Captures the column and theme by reference; it is only called inside this constructor.
    const auto addButton = [&](const QString& icon, AccountActionButton::Look look,
                               const QString& label, const QString& key) {
        auto* button = new AccountActionButton(icon, look, m_services.clock, theme, content);
        button->setObjectName(key);
        button->setLabel(label);
        button->setMinimumHeight(44);
        column->addWidget(button);
        return button;
    };
    m_signOut = addButton(u"logout"_s, AccountActionButton::Look::filled,
                          u"Sign out current account"_s, u"syncAccountResolutionSignOutButton"_s);
    column->addSpacing(10);
    m_recheck = addButton(u"refresh"_s, AccountActionButton::Look::outlined, u"Recheck status"_s,
                          u"syncAccountResolutionRecheckButton"_s);
    column->addSpacing(10);
    m_continue = addButton(QString(), AccountActionButton::Look::text, u"Continue locally"_s,
                           u"syncAccountResolutionContinueButton"_s);
    column->addStretch(1);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll);

    // The future that signOut() returns is dropped here; the button state follows m_runningAction
    // instead.
    connect(m_signOut, &QPushButton::clicked, this, [this] { signOut(); });
    connect(m_recheck, &QPushButton::clicked, this, [this] { recheck(); });
    // Continue locally only closes the sheet; no action runs.
    connect(m_continue, &QPushButton::clicked, this, &DismissibleWindowLayer::close);
    // Either controller changing rewrites title, summary, facts and button visibility while the
    // sheet is open.
    connect(&m_services.session, &AuthSessionManager::changed, this,
            &LibraryBindingResolutionSheet::refresh);
    connect(&m_services.binding, &LibrarySyncBindingController::changed, this,
            &LibraryBindingResolutionSheet::refresh);
    // Fills the texts and button states before present() shows the sheet.
    refresh();
    present();
    // Once shown the texts have their styled fonts, and so their final heights.
    QTimer::singleShot(0, this, [this] { placePanel(); });
}

int LibraryBindingResolutionSheet::panelHeight(int layerHeight) const
{
    // As tall as the content, up to the whole window.
    const QWidget* content = m_scroll->widget();
    // Before the panel has been laid out its width is 0, so the maximum width stands in for the
    // measurement.
    const int width = panel()->width() > 0 ? panel()->width() : maxWidth;
    const QLayout* layout = content->layout();
    // Wrapped labels make the height depend on width, so height-for-width is preferred. sizeHint
    // covers layouts without it.
    const int contentHeight = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                          : content->sizeHint().height();
    // Twice cornerRadius is added to the content height before the cap. For example, a 700 px
    // layer with 900 px of content gives a 700 px panel, and the scroll area scrolls the rest.
    return std::min(layerHeight, contentHeight + 2 * cornerRadius);
}

void LibraryBindingResolutionSheet::refresh()
{
    const p::BindingFacts binding = p::bindingFactsOf(m_services.binding);
    const p::SessionFacts session = p::sessionFactsOf(m_services.session);
    // The summary depends only on the binding's compatibility and on whether a binding exists.
    // Session facts feed only the fact lines and the sign-out button.
    const p::ResolutionSummary summary =
        p::resolutionSummaryFor(binding.compatibility, binding.binding.has_value());
    m_title->setText(summary.title);
    m_summary->setText(summary.text);
    m_facts->setLines(p::bindingFactLines(binding, session, true));
    // Without a session there is no account to sign out, so the button is hidden.
    m_signOut->setVisible(session.hasSession);
    // Any running action disables all three buttons, Continue locally included.
    const bool idle = !m_runningAction;
    for (AccountActionButton* button : {m_signOut, m_recheck, m_continue})
        button->setEnabled(idle);
    m_signOut->setBusy(m_runningAction == Action::signOut);
    m_recheck->setBusy(m_runningAction == Action::recheck);
    // The new texts may change the content height, so the panel is placed again.
    placePanel();
}

QFuture<void> LibraryBindingResolutionSheet::runAction(Action action, QFuture<void> body)
{
    // Set before refresh() so the buttons turn disabled and busy at once.
    m_runningAction = action;
    refresh();
    // The continuation first clears the running action and refreshes, so the buttons come back
    // even when the body failed. waitForFinished() then rethrows any failure the body stored, and
    // the failure is logged.
    return continueOn(this, body, [this](QFuture<void> finished) {
        m_runningAction.reset();
        refresh();
        try {
            finished.waitForFinished();
        } catch (...) {
            // Nobody else hears of a failed re-read: it ends here, written down as an
            // uncaught failure would be.
            m_services.logger.error(
                u"unhandled zone error"_s, LogCategory::app,
                {{u"error"_s, CapturedFailure(std::current_exception()).text()}});
        }
    });
}

QFuture<void> LibraryBindingResolutionSheet::recheck()
{
    // A second press while an action runs gets a ready future and starts nothing.
    if (m_runningAction)
        return QtFuture::makeReadyFuture();
    return runAction(Action::recheck, m_services.binding.recheck());
}

QFuture<void> LibraryBindingResolutionSheet::signOut()
{
    if (m_runningAction)
        return QtFuture::makeReadyFuture();
    // Logout failures are caught here and shown as an error toast; success shows "Logged out.".
    // The body handed to runAction therefore already carries its own outcome.
    const auto loggedOut =
        continueOn(this, m_services.session.logout(), [this](QFuture<void> done) {
            try {
                done.waitForFinished();
                m_services.showNotice({u"Logged out."_s, p::ToastTone::success});
            } catch (...) {
                m_services.showNotice(
                    {syncAccountActionErrorMessage(std::current_exception(), m_services.logger),
                     p::ToastTone::error});
            }
        });
    // runAction waits for the toast continuation, not the bare logout, so the button stays busy
    // until the notice has been sent.
    return runAction(Action::signOut, loggedOut);
}

} // namespace vellora

#include "moc_library_binding_resolution_sheet.cpp"
