/*
 * Builds parts shared by the account forms: an action button whose icon gives way to a spinning
 * ring, a guard that lets one asynchronous action run at a time, a filter that submits on Enter, a
 * factory for the code form footer, two label makers, and a helper that focuses a widget after the
 * form first shows. The button recomputes the ring's place beside the label whenever the label,
 * busy state or size changes. The guard's running flag is cleared when the future finishes, or at
 * once if starting the action throws.
 */
#include "presentation/screens/sync_account/account_form_parts.h"

#include "core/utils/future_watch.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/theme/argb_color.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/circular_progress_indicator.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace vellora {

namespace {

// The icon extent is shared by the icon size, the blank busy pixmap and the ring placement, so the
// ring lands in the icon's slot.
constexpr int buttonIconExtent = 20;
constexpr int ringDiameter = 18;

} // namespace

AccountActionButton::AccountActionButton(const QString& iconName, Look look, Clock& clock,
                                         const AppThemeData& theme, QWidget* parent)
    : QPushButton(parent)
    , m_iconName(iconName)
{
    const MaterialColorScheme& scheme = theme.colorScheme;
    // Outlined sets no style class and keeps the default button style.
    switch (look) {
    case Look::filled:
        setAppStyleClass(this, AppStyleClass::buttonProperty, AppStyleClass::filledButton);
        m_iconColor = QColor::fromRgba(scheme.onPrimary);
        break;
    case Look::outlined:
        m_iconColor = QColor::fromRgba(scheme.primary);
        break;
    case Look::text:
        setAppStyleClass(this, AppStyleClass::buttonProperty, AppStyleClass::textButton);
        m_iconColor = QColor::fromRgba(scheme.primary);
        break;
    }
    applyIcon();
    setIconSize(QSize(buttonIconExtent, buttonIconExtent));
    setCursor(Qt::PointingHandCursor);
    m_ring = new CircularProgressIndicator(clock, ringDiameter, 2, this);
    // The ring starts hidden and is shown only while busy.
    m_ring->setColor(look == Look::filled ? QColor(Qt::white) : m_iconColor);
    m_ring->hide();
}

void AccountActionButton::setLabel(const QString& label)
{
    setText(label);
    setAccessibleName(label);
    // The ring's position depends on the text width, so it is placed again after every label
    // change.
    placeRing();
}

void AccountActionButton::setIconName(const QString& iconName)
{
    m_iconName = iconName;
    applyIcon();
}

void AccountActionButton::setBusy(bool busy)
{
    // Repeating the same state does nothing.
    if (busy == m_busy)
        return;
    m_busy = busy;
    applyIcon();
    m_ring->setVisible(busy);
    placeRing();
}

void AccountActionButton::applyIcon()
{
    if (!m_busy)
        return setIcon(app_icon::icon(m_iconName, m_iconColor, buttonIconExtent));
    // The ring takes the icon's place, so the label does not move.
    QPixmap blank(buttonIconExtent, buttonIconExtent);
    blank.fill(Qt::transparent);
    setIcon(QIcon(blank));
}

void AccountActionButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    placeRing();
}

void AccountActionButton::placeRing()
{
    // Centres the icon-plus-text block and puts the ring in the icon slot. Example: a 200×44
    // button with 72 px of text gives content 100 and left 50; an 18×18 ring then lands at (51,
    // 13). Left is clamped to 0 when the text is wider than the button.
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const int contentWidth = buttonIconExtent + 8 + textWidth;
    const int left = std::max(0, (width() - contentWidth) / 2);
    const QSize ring = m_ring->sizeHint();
    m_ring->setGeometry(left + (buttonIconExtent - ring.width()) / 2,
                        (height() - ring.height()) / 2, ring.width(), ring.height());
}

void FormActionGuard::run(const std::function<QFuture<void>()>& start,
                          std::function<void()> finished)
{
    // Refused while a run is in flight, or when start is empty; finished is not called then.
    if (m_running || !start)
        return;
    // Set before start runs, so a re-entrant run during start is refused.
    m_running = true;
    QFuture<void> future;
    try {
        future = start();
    } catch (...) {
        m_running = false;
        throw;
    }
    whenFinished(&m_context, future, [this, finished = std::move(finished)](QFuture<void>) {
        // Cleared before finished runs, so finished may start the action again.
        m_running = false;
        if (finished)
            finished();
    });
}

FormEnterKeyFilter::FormEnterKeyFilter(std::function<void()> submit, QObject* parent)
    : QObject(parent)
    , m_submit(std::move(submit))
{}

void FormEnterKeyFilter::installOn(QWidget& form)
{
    form.installEventFilter(this);
    // Only children that exist now get the filter; widgets added later are not covered.
    for (QWidget* child : form.findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool FormEnterKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Enter with Alt or Shift passes through untouched; Ctrl is not excluded.
    if (!enter || (key->modifiers() & (Qt::AltModifier | Qt::ShiftModifier)))
        return QObject::eventFilter(watched, event);
    m_submit();
    return true;
}

CodeFormFooter makeCodeFormFooter(const QString& resendKey, const QString& backKey, Clock& clock,
                                  const AppThemeData& theme, QWidget& parent)
{
    CodeFormFooter footer;
    footer.row = new QWidget(&parent);
    auto* layout = new QHBoxLayout(footer.row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    footer.resend = new AccountActionButton(
        QStringLiteral("refresh"), AccountActionButton::Look::outlined, clock, theme, footer.row);
    footer.resend->setObjectName(resendKey);
    footer.resend->setMinimumHeight(44);
    // Stretch 1 gives the resend button all the width beside the fixed 44 px back button.
    layout->addWidget(footer.resend, 1);
    footer.backToLogin = new QToolButton(footer.row);
    footer.backToLogin->setObjectName(backKey);
    const QString back = QStringLiteral("Back to login");
    footer.backToLogin->setToolTip(back);
    footer.backToLogin->setAccessibleName(back);
    footer.backToLogin->setIcon(
        app_icon::icon(u"login", QColor::fromRgba(theme.colorScheme.onSecondaryContainer), 22));
    footer.backToLogin->setIconSize(QSize(22, 22));
    // With a 22 px radius, the 44 px square is drawn as a circle.
    footer.backToLogin->setFixedSize(44, 44);
    footer.backToLogin->setCursor(Qt::PointingHandCursor);
    // Tonal: the secondary container behind the icon.
    footer.backToLogin->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: none; border-radius: 22px; }")
            .arg(cssRgba(theme.colorScheme.secondaryContainer)));
    layout->addWidget(footer.backToLogin);
    return footer;
}

QString cssRgba(quint32 color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(argb::red(color))
        .arg(argb::green(color))
        .arg(argb::blue(color))
        .arg(argb::alpha(color));
}

QLabel* makeEmailLine(const QString& email, const QString& key, QWidget& parent)
{
    auto* label = new QLabel(email, &parent);
    label->setObjectName(key);
    // Plain text, so the address is never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAccessibleName(email);
    setAppStyleClass(label, AppStyleClass::textStyleProperty, "bodyMedium");
    label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return label;
}

QLabel* makeSpamNote(QWidget& parent)
{
    auto* note = new QLabel(QStringLiteral("* Also check your spam or junk folder"), &parent);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    setAppStyleClass(note, AppStyleClass::textStyleProperty, "bodySmall");
    setAppStyleClass(note, AppStyleClass::textRoleProperty, AppStyleClass::secondaryText);
    return note;
}

namespace {

// Waits for the form's first showing, then focuses the target after that frame.
class FirstShowFocus final : public QObject
{
public:
    // Parented to the form, so it lives as long as the form; the filter watches only the form
    // itself.
    FirstShowFocus(QWidget& form, QWidget& target)
        : QObject(&form)
        , m_target(&target)
    {
        form.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        // Removed on the first Show, so later showings never move the focus.
        watched->removeEventFilter(this);
        auto* form = static_cast<QWidget*>(watched);
        // QPointer skips the focus call if the target has been deleted. Focus is set now and again
        // on the next event loop turn, the second time only while the form is still visible.
        if (m_target)
            m_target->setFocus(Qt::OtherFocusReason);
        QTimer::singleShot(0, this, [this, form] {
            if (m_target && form->isVisible())
                m_target->setFocus(Qt::OtherFocusReason);
        });
        return false;
    }

private:
    QPointer<QWidget> m_target;
};

} // namespace

void focusAfterFirstShow(QWidget& form, QWidget& target)
{
    // No pointer is kept: the form, as parent, owns and deletes the object.
    new FirstShowFocus(form, target);
}

} // namespace vellora

#include "moc_account_form_parts.cpp"
