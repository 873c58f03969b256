/*
 * Builds the screen shown when the local library is bound to an account that is not signed in
 * here, and runs the discard flow behind its second button. The constructor lays a centred card
 * inside a scroll area: a lock icon, the texts, an account line when a masked address exists, and
 * the two buttons. A progress overlay covers the whole widget. A discard press runs discard(),
 * then askToDiscard() (cancel, an optional back up first, discard), then confirmLoss() when
 * unsynced changes exist, then runDiscard(); each step continues on the previous step's future.
 * m_busy is set through setBusy() by runDiscard() and setProgressLabel(); while it is set,
 * discard() and runDiscard() return at once and both buttons are disabled.
 */
#include "presentation/screens/library_access/locked_library_screen.h"

#include "core/utils/captured_failure.h"
#include "core/utils/future_watch.h"
#include "core/utils/masked_email.h"
#include "presentation/screens/sync_account/account_form_parts.h"
#include "presentation/screens/sync_account/unsynced_changes_texts.h"
#include "presentation/screens/workspace_pane/delete_confirmation_dialog.h"
#include "presentation/screens/workspace_screen/data_operation_progress_overlay.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/choice_dialog.h"
#include "presentation/widgets/dialog_parts.h"
#include "presentation/widgets/in_window_dialog_layer.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>

#include <vector>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Makes a centred, wrapping label in one of the theme's text styles. The text is shown as plain
// text, so markup in it is not interpreted.
QLabel* lockedScreenLabel(const QString& text, const char* textStyle, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    setAppStyleClass(label, AppStyleClass::textStyleProperty, textStyle);
    return label;
}

} // namespace

LockedLibraryScreen::LockedLibraryScreen(const std::optional<QString>& boundAccountEmail,
                                         LockedLibraryActions actions, Clock& clock,
                                         const AppThemeData& theme, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_theme(theme)
{
    setObjectName(u"libraryAccessLockedScreen"_s);
    setAccessibleName(u"Log in to open library"_s);
    // The page scrolls as a whole so the card stays reachable in a window shorter than the card.
    // The viewport and canvas do not fill their backgrounds, so the gradient from paintEvent()
    // shows through them.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* canvas = new QWidget(scroll);
    canvas->setAutoFillBackground(false);
    auto* centre = new QVBoxLayout(canvas);
    centre->setContentsMargins(24, 24, 24, 24);
    // This stretch and the one added after the card row centre the card vertically when the page
    // is taller than the card.
    centre->addStretch(1);

    auto* card = new QWidget(canvas);
    setAppStyleClass(card, AppStyleClass::surfaceProperty, AppStyleClass::card);
    // A plain QWidget paints a style-sheet background only with this attribute, and the card's
    // surface class needs that background.
    card->setAttribute(Qt::WA_StyledBackground);
    card->setMaximumWidth(440);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(14);

    auto* lock = new QLabel(card);
    lock->setPixmap(
        app_icon::icon(u"lock", QColor::fromRgba(theme.colorScheme.primary), 48).pixmap(48));
    lock->setAlignment(Qt::AlignHCenter);
    column->addWidget(lock);
    auto* headline = lockedScreenLabel(u"Log in to open library"_s, "headlineSmall", card);
    headline->setStyleSheet(u"font-weight: 700;"_s);
    column->addWidget(headline);
    column->addWidget(
        lockedScreenLabel(u"Log in with the account used for this library."_s, "bodyMedium", card));

    // When maskedEmail() gives no value, the account box is left out entirely.
    if (const std::optional<QString> masked = maskedEmail(boundAccountEmail)) {
        auto* facts = new QWidget(card);
        facts->setObjectName(u"libraryAccessFactsBox"_s);
        facts->setAttribute(Qt::WA_StyledBackground);
        const QColor shade = QColor::fromRgba(theme.colorScheme.onSurface);
        // The box background is the theme's onSurface colour at alpha 18 of 255, a faint tint. The
        // rule selects the box by its object name, so it does not reach the label inside.
        facts->setStyleSheet(u"#libraryAccessFactsBox { background: rgba(%1,%2,%3,18); "
                             u"border-radius: 14px; }"_s.arg(shade.red())
                                 .arg(shade.green())
                                 .arg(shade.blue()));
        auto* factsLayout = new QVBoxLayout(facts);
        factsLayout->setContentsMargins(14, 12, 14, 12);
        auto* line = new QLabel(u"Library account: "_s + *masked, facts);
        line->setObjectName(u"libraryAccessFacts"_s);
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        // The masked address can be selected, so it can be copied.
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        factsLayout->addWidget(line);
        column->addWidget(facts);
    }

    m_signIn = new QPushButton(u"Log in to open library"_s, card);
    m_signIn->setObjectName(u"libraryAccessSignInButton"_s);
    m_signIn->setAccessibleName(m_signIn->text());
    setAppStyleClass(m_signIn, AppStyleClass::buttonProperty, AppStyleClass::filledButton);
    m_signIn->setIcon(app_icon::icon(u"login", QColor::fromRgba(theme.colorScheme.onPrimary), 20));
    m_signIn->setMinimumHeight(48);
    // openSignIn may be unset; the press then does nothing.
    connect(m_signIn, &QPushButton::clicked, this, [this] {
        if (m_actions.openSignIn)
            m_actions.openSignIn();
    });
    column->addWidget(m_signIn);

    m_discard = new AccountActionButton(u"delete_outline"_s, AccountActionButton::Look::outlined,
                                        clock, theme, card);
    m_discard->setObjectName(u"libraryAccessResetLocalLibraryButton"_s);
    m_discard->setLabel(u"Discard local library"_s);
    m_discard->setMinimumHeight(48);
    // The returned future is dropped here; the flow carries on through its own continuations.
    connect(m_discard, &QPushButton::clicked, this, [this] { discard(); });
    column->addWidget(m_discard);

    // The card takes the width up to its limit, so that its wrapped texts keep their height.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // Stretch factor 100 against 1 on each side gives nearly all spare width to the card until it
    // reaches its 440 maximum. The side stretches take the rest.
    row->addWidget(card, 100);
    row->addStretch(1);
    centre->addLayout(row);
    centre->addStretch(1);
    scroll->setWidget(canvas);
    outer->addWidget(scroll);
    // This child is created last, so it stacks above the scroll area. It sits in no layout, and
    // resizeEvent() sizes it to the whole screen.
    m_progress = new DataOperationProgressOverlay(clock, theme, this);
}

LockedLibraryScreen::~LockedLibraryScreen() = default;

// The buttons and a parallel list of choices are built in the same order, so the index the dialog
// answers maps straight back to a choice. With a backup set: 0 is cancel, 1 is back up first, 2 is
// discard. Without one: 0 is cancel, 1 is discard.
QFuture<LockedLibraryScreen::DiscardChoice> LockedLibraryScreen::askToDiscard(int unsyncedChanges)
{
    // The choices in their row order; "Back up first" only where a backup can be made here.
    std::vector<DiscardChoice> choices{DiscardChoice::cancel};
    std::vector<ChoiceDialogButton> buttons{{u"Cancel"_s, AppStyleClass::textButton}};
    if (m_backUp) {
        choices.push_back(DiscardChoice::backUpFirst);
        buttons.push_back({u"Back up first"_s, "", u"libraryAccessBackUpFirstButton"_s});
    }
    choices.push_back(DiscardChoice::discard);
    buttons.push_back({u"Discard local library"_s, AppStyleClass::filledButton,
                       u"libraryAccessConfirmResetLocalLibraryButton"_s});
    const QFuture<std::optional<int>> chosen =
        showChoiceDialog(*this, {.objectName = u"libraryAccessResetLocalLibraryDialog"_s,
                                 .title = u"Discard local library?"_s,
                                 .body = unsynced_changes_texts::discardBody(unsyncedChanges),
                                 .buttons = std::move(buttons)});
    // The choices are copied into the continuation because this function's locals are gone by the
    // time the dialog answers.
    return continueOn(this, chosen, [choices](QFuture<std::optional<int>> answered) {
        // When resultOf() gives no value, or the dialog answers with no index, the choice counts
        // as cancel.
        const std::optional<int> index = resultOf(std::move(answered)).value_or(std::nullopt);
        return index ? choices[std::size_t(*index)] : DiscardChoice::cancel;
    });
}

QFuture<bool> LockedLibraryScreen::confirmLoss(int unsyncedChanges)
{
    auto* dialog = new DeleteConfirmationDialog(
        unsynced_changes_texts::lossTitle(unsyncedChanges),
        {unsynced_changes_texts::lossBody(unsyncedChanges), {}}, m_theme, nullptr,
        unsynced_changes_texts::lossConfirmLabel(unsyncedChanges));
    dialog->setObjectName(u"libraryAccessDiscardUnsyncedChangesDialog"_s);
    dialog->setAccessibleName(unsynced_changes_texts::lossTitle(unsyncedChanges));
    dialog->deleteButton()->setObjectName(u"libraryAccessConfirmDiscardUnsyncedChangesButton"_s);
    // A shared promise is started here and finished by the dialog's answered signal, which turns
    // that signal into the future the caller continues on. The handler is tied to the dialog, so
    // it runs only while the dialog exists.
    auto answer = std::make_shared<QPromise<bool>>();
    answer->start();
    connect(dialog, &DeleteConfirmationDialog::answered, dialog, [answer](bool confirmed) {
        answer->addResult(confirmed);
        answer->finish();
    });
    QFuture<bool> answered = answer->future();
    InWindowDialogLayer::present(*this, dialog);
    return answered;
}

// A press while busy finishes at once. The unsynced count is read once, before asking, and is used
// both for the dialog text and for deciding whether to ask a second time. With no counter set the
// count is 0, and the loss confirmation is skipped.
QFuture<void> LockedLibraryScreen::discard()
{
    if (m_busy)
        return QtFuture::makeReadyFuture();
    const int unsynced = m_actions.countUnsyncedChanges ? m_actions.countUnsyncedChanges() : 0;
    return continueOn(this, askToDiscard(unsynced),
                      [this, unsynced](QFuture<DiscardChoice> answered) -> QFuture<void> {
                          switch (resultOf(std::move(answered)).value_or(DiscardChoice::cancel)) {
                          case DiscardChoice::cancel:
                              return QtFuture::makeReadyFuture();
                          case DiscardChoice::backUpFirst:
                              // Busy is checked again because a data operation may have started
                              // while the dialog was open. The choice is offered only when
                              // m_backUp was set at asking time.
                              if (!m_busy)
                                  m_backUp();
                              return QtFuture::makeReadyFuture();
                          case DiscardChoice::discard:
                              break;
                          }
                          // For example, 0 unsynced changes discards straight after the first
                          // dialog. With 3, confirmLoss(3) asks first, and the discard runs only
                          // on an explicit true.
                          if (unsynced <= 0)
                              return runDiscard();
                          return continueOn(this, confirmLoss(unsynced),
                                            [this](QFuture<bool> confirmed) -> QFuture<void> {
                                                // A failed future and a declined dialog both end
                                                // here without discarding.
                                                if (resultOf(std::move(confirmed)) != true)
                                                    return QtFuture::makeReadyFuture();
                                                return runDiscard();
                                            });
                      });
}

// The screen is marked busy with the discard spinner before the action runs. A throw from
// discardLocalLibrary() becomes a failed future, so the same path below reports it.
QFuture<void> LockedLibraryScreen::runDiscard()
{
    if (m_busy)
        return QtFuture::makeReadyFuture();
    setBusy(true, true);
    QFuture<void> discarding;
    try {
        discarding = m_actions.discardLocalLibrary();
    } catch (...) {
        discarding = QtFuture::makeExceptionalFuture(std::current_exception());
    }
    // Busy clears whether the discard succeeded or failed. This screen is the context, so the step
    // is skipped if the screen is already gone.
    whenFinished(this, discarding, [this](QFuture<void>) { setBusy(false, false); });
    // The toast continuation runs on noticeContext when one is set, so the toast does not depend
    // on this screen still existing.
    QObject* noticeContext = m_actions.noticeContext ? m_actions.noticeContext : this;
    return continueOn(
        noticeContext, discarding, [showNotice = m_actions.showNotice](QFuture<void> done) {
            try {
                // waitForFinished() rethrows a stored exception, so a failed discard lands in the
                // catch. There CapturedFailure turns the exception into text after the prefix.
                done.waitForFinished();
                showNotice(discardedMessage, false);
            } catch (...) {
                showNotice(discardFailedPrefix + CapturedFailure(std::current_exception()).text(),
                           true);
            }
        });
}

// A label covers the screen with the overlay and marks it busy; nullopt uncovers and frees it. The
// raise keeps the overlay above the card.
void LockedLibraryScreen::setProgressLabel(const std::optional<QString>& label)
{
    m_progress->setLabel(label);
    m_progress->raise();
    setBusy(label.has_value(), false);
}

void LockedLibraryScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The overlay is sized by hand because it is in no layout.
    m_progress->setGeometry(rect());
}

void LockedLibraryScreen::setBusy(bool busy, bool discarding)
{
    m_busy = busy;
    m_signIn->setEnabled(!busy);
    m_discard->setEnabled(!busy);
    m_discard->setBusy(discarding);
}

void LockedLibraryScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Only the page gradient is painted here; the children draw the card over it.
    paintAppPageGradient(painter, rect(), m_theme);
}

} // namespace vellora

#include "moc_locked_library_screen.cpp"
