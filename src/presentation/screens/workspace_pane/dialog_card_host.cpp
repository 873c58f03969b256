/*
 * Hosts one prompt card as a row widget that keeps the card filling its own rect and feeds it
 * inputs. setInputs stores the inputs, names the row after the prompt id, and creates a new
 * attachments watch only when a factory is given and either no watch exists or the id changed.
 * Each watch result then reaches the card through showAttachments. Parent, move and show events
 * keep the card's shadow layer and shadow position in step.
 */
#include "presentation/screens/workspace_pane/dialog_card_host.h"

#include "presentation/screens/workspace_pane/dialog_card.h"

#include <QEvent>

namespace vellora {

DialogCardHost::DialogCardHost(Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_card(new DialogCard(clock, this))
    , m_inputs(std::make_unique<DialogCardInputs>())
{}

DialogCardHost::~DialogCardHost() = default;

void DialogCardHost::setInputs(const DialogCardInputs& inputs,
                               const AttachmentsWatchFactory& watchAttachments)
{
    const QString& id = inputs.item.dialog.id;
    setObjectName(keyPrefix + id);
    *m_inputs = inputs;
    // Without a factory the watch and its id are dropped, so the card gets no attachments and
    // attachmentsWatched is false.
    if (!watchAttachments) {
        m_attachments.reset();
        m_watchedDialogId.clear();
    } else if (!m_attachments || id != m_watchedDialogId) {
        m_watchedDialogId = id;
        // Assigning destroys any previous watch, and with it that watch's connection, before the
        // new one is connected.
        m_attachments = watchAttachments(id);
        connect(m_attachments.get(), &AttachmentsWatch::resultChanged, this,
                &DialogCardHost::showAttachments);
    }
    showAttachments();
}

void DialogCardHost::showAttachments()
{
    // Empty before the first result.
    m_inputs->attachmentsWatched = m_attachments && m_attachments->value();
    // The attachments are copied only when a result exists; otherwise an empty list is passed.
    m_inputs->attachments =
        m_inputs->attachmentsWatched ? *m_attachments->value() : std::vector<Attachment>();
    m_card->setInputs(*m_inputs);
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
