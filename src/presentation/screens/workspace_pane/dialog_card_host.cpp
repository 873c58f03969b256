#include "presentation/screens/workspace_pane/dialog_card_host.h"

#include "presentation/screens/workspace_pane/dialog_card.h"

#include <QEvent>

namespace vellora {

DialogCardHost::DialogCardHost(Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_card(new DialogCard(clock, this))
{}

void DialogCardHost::setInputs(const DialogCardInputs& inputs)
{
    setObjectName(keyPrefix + inputs.item.dialog.id);
    m_card->setInputs(inputs);
}

bool DialogCardHost::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        // The card glows on the list's viewport, beyond this row.
        m_card->setShadowLayer(parentWidget());
        break;
    case QEvent::Move:
    case QEvent::Show:
        m_card->updateShadow();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void DialogCardHost::resizeEvent(QResizeEvent*)
{
    m_card->setGeometry(rect());
}

} // namespace vellora
