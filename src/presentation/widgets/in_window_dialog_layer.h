#pragma once

#include <QPointer>
#include <QWidget>

class QDialog;

namespace vellora {

// Shows a dialog inside its window, above a dimmed barrier that covers the window: a press on
// the barrier dismisses the dialog (`reject`), as Escape does, and the screen's shortcuts stand
// aside while it is shown. The dialog opens with `open()` and answers through its own signals;
// the layer and the dialog go once it has finished, and the focus goes back to where it was.
class InWindowDialogLayer final : public QWidget
{
    Q_OBJECT

public:
    // Takes `dialog` (parentless) and opens it over `context`'s window.
    static InWindowDialogLayer* present(QWidget& context, QDialog* dialog);
    ~InWindowDialogLayer() override;

    QDialog* dialog() const { return m_dialog; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    InWindowDialogLayer(QWidget& window, QDialog* dialog);
    void placeDialog();

    QDialog* m_dialog;
    QPointer<QWidget> m_previousFocus;
};

} // namespace vellora
