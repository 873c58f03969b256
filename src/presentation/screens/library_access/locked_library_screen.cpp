#include "presentation/screens/library_access/locked_library_screen.h"

#include "core/utils/captured_failure.h"
#include "core/utils/future_watch.h"
#include "core/utils/masked_email.h"
#include "presentation/screens/sync_account/account_form_parts.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/dialog_parts.h"
#include "presentation/widgets/in_window_dialog_layer.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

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
    centre->addStretch(1);

    auto* card = new QWidget(canvas);
    setAppStyleClass(card, AppStyleClass::surfaceProperty, AppStyleClass::card);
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

    if (const std::optional<QString> masked = maskedEmail(boundAccountEmail)) {
        auto* facts = new QWidget(card);
        facts->setObjectName(u"libraryAccessFactsBox"_s);
        facts->setAttribute(Qt::WA_StyledBackground);
        const QColor shade = QColor::fromRgba(theme.colorScheme.onSurface);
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
    connect(m_discard, &QPushButton::clicked, this, [this] { discard(); });
    column->addWidget(m_discard);

    // The card takes the width up to its limit, so that its wrapped texts keep their height.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(card, 100);
    row->addStretch(1);
    centre->addLayout(row);
    centre->addStretch(1);
    scroll->setWidget(canvas);
    outer->addWidget(scroll);
}

LockedLibraryScreen::~LockedLibraryScreen() = default;

QFuture<bool> LockedLibraryScreen::confirmDiscard()
{
    auto* dialog = new QDialog;
    dialog->setObjectName(u"libraryAccessResetLocalLibraryDialog"_s);
    dialog->setAccessibleName(u"Discard local library?"_s);
    QVBoxLayout* column = dialogColumn(*dialog, 14);
    column->addWidget(dialogHeading(u"Discard local library?"_s, dialog));
    auto* body = new QLabel(u"This removes the local library from this device and starts the app "
                            u"from scratch.\nYou can then sign in to load your account data, or "
                            u"continue with an empty workspace."_s,
                            dialog);
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setMinimumWidth(360);
    column->addWidget(body);
    QPushButton* cancel = dialogActionButton(u"Cancel"_s, AppStyleClass::textButton, dialog);
    QPushButton* confirm =
        dialogActionButton(u"Discard local library"_s, AppStyleClass::filledButton, dialog);
    confirm->setObjectName(u"libraryAccessConfirmResetLocalLibraryButton"_s);
    column->addLayout(dialogActionRow({cancel, confirm}));
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);

    auto answer = std::make_shared<QPromise<bool>>();
    answer->start();
    // Any way of closing but the confirming button counts as no.
    connect(dialog, &QDialog::finished, dialog, [answer](int result) {
        answer->addResult(result == QDialog::Accepted);
        answer->finish();
    });
    QFuture<bool> answered = answer->future();
    InWindowDialogLayer::present(*this, dialog);
    return answered;
}

QFuture<void> LockedLibraryScreen::discard()
{
    if (m_busy)
        return QtFuture::makeReadyFuture();
    return continueOn(this, confirmDiscard(), [this](QFuture<bool> answered) -> QFuture<void> {
        if (!resultOf(answered).value_or(false))
            return QtFuture::makeReadyFuture();
        setBusy(true);
        QFuture<void> discarding;
        try {
            discarding = m_actions.discardLocalLibrary();
        } catch (...) {
            discarding = QtFuture::makeExceptionalFuture(std::current_exception());
        }
        whenFinished(this, discarding, [this](QFuture<void>) { setBusy(false); });
        QObject* noticeContext = m_actions.noticeContext ? m_actions.noticeContext : this;
        return continueOn(noticeContext, discarding,
                          [showNotice = m_actions.showNotice](QFuture<void> done) {
                              try {
                                  done.waitForFinished();
                                  showNotice(discardedMessage, false);
                              } catch (...) {
                                  showNotice(discardFailedPrefix +
                                                 CapturedFailure(std::current_exception()).text(),
                                             true);
                              }
                          });
    });
}

void LockedLibraryScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_signIn->setEnabled(!busy);
    m_discard->setEnabled(!busy);
    m_discard->setBusy(busy);
}

void LockedLibraryScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintAppPageGradient(painter, rect(), m_theme);
}

} // namespace vellora

#include "moc_locked_library_screen.cpp"
