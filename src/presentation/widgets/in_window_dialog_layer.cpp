#include "presentation/widgets/in_window_dialog_layer.h"

#include "presentation/widgets/covering_layer.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace vellora {

namespace {

constexpr int inWindowDialogMargin = 24;

} // namespace

InWindowDialogLayer* InWindowDialogLayer::present(QWidget& context, QDialog* dialog)
{
    return new InWindowDialogLayer(*context.window(), dialog);
}

InWindowDialogLayer::InWindowDialogLayer(QWidget& window, QDialog* dialog)
    : QWidget(&window)
    , m_dialog(dialog)
    , m_previousFocus(QApplication::focusWidget())
{
    setAccessibleName(dialog->windowTitle());
    markAsCoveringLayer(*this);
    setGeometry(window.rect());
    window.installEventFilter(this);

    // The part the dialog chose for the focus; moving it into the layer forgets the choice.
    const QPointer<QWidget> wanted = dialog->focusWidget();
    // A child of the layer, not a window of its own: it stays inside the program's window and
    // the barrier around it takes the presses outside it.
    dialog->setParent(this, Qt::Widget);
    dialog->setAttribute(Qt::WA_StyledBackground);
    dialog->installEventFilter(this);
    connect(dialog, &QDialog::finished, this, [this] {
        hide();
        deleteLater();
    });
    raise();
    show();
    dialog->open();
    placeDialog();
    if (wanted && dialog->isAncestorOf(wanted))
        wanted->setFocus(Qt::OtherFocusReason);
    else
        dialog->setFocus(Qt::OtherFocusReason);
}

InWindowDialogLayer::~InWindowDialogLayer() = default;

void InWindowDialogLayer::placeDialog()
{
    const QSize wanted = m_dialog->sizeHint().expandedTo(m_dialog->minimumSizeHint());
    const QSize room = size() - QSize(2 * inWindowDialogMargin, 2 * inWindowDialogMargin);
    const QSize shown = wanted.boundedTo(room.expandedTo(QSize(0, 0)));
    m_dialog->setGeometry(
        QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown));
}

void InWindowDialogLayer::mousePressEvent(QMouseEvent* event)
{
    // Presses on the dialog stay with it; what reaches the barrier is outside.
    event->accept();
    m_dialog->reject();
}

bool InWindowDialogLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        placeDialog();
    } else if (watched == m_dialog && event->type() == QEvent::LayoutRequest) {
        placeDialog();
    } else if (watched == m_dialog && event->type() == QEvent::Hide) {
        // Closing: the hidden dialog has let the focus fall to the next widget in the chain.
        // It goes back to where it was before anything that follows (a confirmation after a
        // choice) opens and takes it.
        if (m_previousFocus)
            m_previousFocus->setFocus(Qt::OtherFocusReason);
    } else if (watched == m_dialog && event->type() == QEvent::MouseButtonPress) {
        // A press on the dialog that none of its parts took must not reach the barrier.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void InWindowDialogLayer::paintEvent(QPaintEvent*)
{
    // The window dimmed behind the dialog.
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 138));
}

} // namespace vellora

#include "moc_in_window_dialog_layer.cpp"
