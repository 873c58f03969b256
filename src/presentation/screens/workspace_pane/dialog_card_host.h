#pragma once

#include <QWidget>

namespace vellora {

class Clock;
class DialogCard;
struct DialogCardInputs;

// The timeline row of one prompt ("dialog-card-host-" + its id): holds the prompt's card at its
// own size, and is where the pieces that belong to the prompt rather than to its look will
// attach.
class DialogCardHost final : public QWidget
{
    Q_OBJECT

public:
    static inline const QString keyPrefix = QStringLiteral("dialog-card-host-");

    explicit DialogCardHost(Clock& clock, QWidget* parent = nullptr);

    DialogCard& card() const { return *m_card; }
    void setInputs(const DialogCardInputs& inputs);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    DialogCard* m_card;
};

} // namespace vellora
