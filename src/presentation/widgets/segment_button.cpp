/*
 * Makes a checkable push button whose accessibility interface reports a check box. Its name falls
 * back to the button's text, its checked state follows isChecked, and its press and toggle actions
 * both call click.
 */
#include "presentation/widgets/segment_button.h"

#include "presentation/widgets/accessible_factory.h"

#include <QAccessibleWidget>

namespace vellora {

namespace {

class SegmentButtonAccessible final : public QAccessibleWidget
{
public:
    // A check box, as Qt shows a checkable button: screen readers read its checked state.
    explicit SegmentButtonAccessible(SegmentButton* segment)
        : QAccessibleWidget(segment, QAccessible::CheckBox)
    {}

    QString text(QAccessible::Text kind) const override
    {
        QString text = QAccessibleWidget::text(kind);
        // A button without an accessible name is read by its text.
        if (kind == QAccessible::Name && text.isEmpty())
            text = segment()->text();
        return text;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = segment()->isChecked();
        return state;
    }
    QStringList actionNames() const override
    {
        QStringList names;
        // A disabled segment offers only the base class's actions.
        if (segment()->isEnabled())
            names << pressAction() << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override
    {
        if (name != pressAction() && name != toggleAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (segment()->isEnabled())
            segment()->click();
    }

private:
    SegmentButton* segment() const { return static_cast<SegmentButton*>(widget()); }
};

} // namespace

SegmentButton::SegmentButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    installAccessibleFactory<SegmentButton, SegmentButtonAccessible>();
    setCheckable(true);
}

} // namespace vellora

#include "moc_segment_button.cpp"
