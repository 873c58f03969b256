#pragma once

#include "domain/models/rows/attachment.h"
#include "infrastructure/database/sql/watched_query.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace vellora {

class Clock;
class DialogCard;
struct DialogCardInputs;

// A prompt's attachments, watched while its row lives.
using AttachmentsWatch = sql::WatchedQuery<std::vector<Attachment>>;
using AttachmentsWatchFactory =
    std::function<std::unique_ptr<AttachmentsWatch>(const QString& dialogId)>;

// The timeline row of one prompt ("dialog-card-host-" + its id): holds the prompt's card at its
// own size and watches the prompt's attachments for it, anew only when it is bound to another
// prompt.
class DialogCardHost final : public QWidget
{
    Q_OBJECT

public:
    static inline const QString keyPrefix = QStringLiteral("dialog-card-host-");

    explicit DialogCardHost(Clock& clock, QWidget* parent = nullptr);
    ~DialogCardHost() override;

    DialogCard& card() const { return *m_card; }
    // `watchAttachments` none: the card shows no attachment strip.
    void setInputs(const DialogCardInputs& inputs,
                   const AttachmentsWatchFactory& watchAttachments = {});

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showAttachments();

    DialogCard* m_card;
    std::unique_ptr<DialogCardInputs> m_inputs;
    QString m_watchedDialogId;
    std::unique_ptr<AttachmentsWatch> m_attachments;
};

} // namespace vellora
