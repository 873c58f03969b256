#pragma once

#include <QWidget>

namespace vellora {

// Wraps a view whose texts the user may want to copy (prompt text, task notes, dialog texts):
// every label and painted text inside becomes selectable with the mouse and keeps its own copy
// context menu, and the selection is dismissed as soon as the user presses the
// mouse anywhere outside the area, so a forgotten highlight never lingers. A press on an open
// popup menu counts as inside, so its Copy acts on the selection before anything is dismissed.
class DismissibleSelectionArea final : public QWidget
{
    Q_OBJECT

public:
    explicit DismissibleSelectionArea(QWidget* child, QWidget* parent = nullptr);
    ~DismissibleSelectionArea() override;

    QWidget* child() const { return m_child; }

    bool hasSelection() const;
    // Clears every selection inside and, when the focus is inside, takes it away; an area that
    // holds neither is left as it is.
    void dismissSelection();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeTextsSelectable(QObject* root) const;
    bool isPressOutside(QObject* receiver, const QEvent* event) const;

    QWidget* m_child;
};

} // namespace vellora
