/*
 * Builds a title field and a one-digit priority field, watches their keys and focus changes, and
 * turns Enter or Confirm into confirm, which records a NewTaskDialogResult and accepts. The
 * finished signal maps the close into answered, so only an accepted close carries m_result.
 * showNewTaskDialog wraps that signal in a promise, giving callers a future that ends with the
 * result or with none.
 */
#include "presentation/screens/workspace_sidebar/new_task_dialog.h"

#include "core/conversation_priority.h"
#include "presentation/screens/workspace_sidebar/new_task_dialog_priority_validator.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/widgets/dialog_parts.h"
#include "presentation/widgets/in_window_dialog_layer.h"
#include "presentation/widgets/required_text_field.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace vellora {

namespace {

// Made once from the core default, so the starting text and the restored text always agree.
const QString newTaskDefaultPriorityText = QString::number(ConversationPriority::defaultValue);

QLabel* newTaskFieldLabel(const QString& text, const char* style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    setAppStyleClass(label, AppStyleClass::textStyleProperty, style);
    return label;
}

// A labelled field: its label above it and, when given, a hint line under it.
QWidget* newTaskLabelledField(const QString& label, QLineEdit* field, const QString& hint,
                              QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(newTaskFieldLabel(label, "labelMedium", box));
    column->addWidget(field);
    if (!hint.isEmpty()) {
        QLabel* hintLine = newTaskFieldLabel(hint, "bodySmall", box);
        setAppStyleClass(hintLine, AppStyleClass::textRoleProperty, AppStyleClass::secondaryText);
        column->addWidget(hintLine);
    }
    field->setAccessibleName(label);
    // Each labelled field gets the same fixed width, so both fields line up in the column.
    field->setFixedWidth(NewTaskDialog::contentWidth);
    return box;
}

} // namespace

NewTaskDialog::NewTaskDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("newTaskDialog"));
    setWindowTitle(QStringLiteral("Task title"));

    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("newTaskTitleField"));
    m_priority = new QLineEdit(newTaskDefaultPriorityText, this);
    m_priority->setObjectName(QStringLiteral("newTaskPriorityField"));
    // A length of one plus the validator limit the field to a single character that the validator
    // accepts.
    m_priority->setMaxLength(1);
    m_priority->setValidator(new NewTaskDialogPriorityValidator(m_priority));
    m_priority->setInputMethodHints(Qt::ImhDigitsOnly);
    // The dialog filters both fields, so Enter confirms from either and the priority field can
    // react to gaining and losing the focus.
    for (QLineEdit* field : {m_title, m_priority})
        field->installEventFilter(this);

    m_cancel = dialogActionButton(QStringLiteral("Cancel"), AppStyleClass::textButton, this);
    m_confirm = dialogActionButton(QStringLiteral("Confirm"), AppStyleClass::filledButton, this);
    m_confirm->setObjectName(QStringLiteral("newTaskConfirmButton"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &NewTaskDialog::confirm);
    // Cancel, Escape and any other close finish with a code other than Accepted, so answered
    // carries none; m_result is set only in confirm, just before accept.
    connect(this, &QDialog::finished, this, [this](int result) {
        emit answered(result == QDialog::Accepted ? m_result : std::nullopt);
    });

    QVBoxLayout* column = dialogColumn(*this, 0);
    column->addWidget(dialogHeading(windowTitle(), this));
    column->addSpacing(16);
    column->addWidget(newTaskLabelledField(QStringLiteral("Title"), m_title, QString(), this));
    column->addSpacing(12);
    column->addWidget(
        newTaskLabelledField(QStringLiteral("Priority"), m_priority, QStringLiteral("1-5"), this));
    column->addSpacing(20);
    column->addLayout(dialogActionRow({m_cancel, m_confirm}));

    setTabOrder(m_title, m_priority);
    setTabOrder(m_priority, m_cancel);
    setTabOrder(m_cancel, m_confirm);
    m_title->setFocus();
}

NewTaskDialog::~NewTaskDialog() = default;

void NewTaskDialog::confirm()
{
    // One answer: a key or click that arrives after it was given does nothing.
    if (m_result)
        return;
    // An emptied priority is refilled with the default first, so the parse below sees a digit: an
    // empty field confirms as the default.
    restoreDefaultPriorityIfNeeded();
    bool parsed = false;
    // For example the text "5" parses to 5 and goes to normalize; a text that does not parse
    // leaves parsed false, and normalize gets none.
    const int priority = m_priority->text().toInt(&parsed);
    m_result = NewTaskDialogResult{
        m_title->text(),
        ConversationPriority::normalize(parsed ? std::optional(priority) : std::nullopt)};
    accept();
}

void NewTaskDialog::restoreDefaultPriorityIfNeeded()
{
    if (m_priority->text().isEmpty())
        m_priority->setText(newTaskDefaultPriorityText);
}

bool NewTaskDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isDialogEnterKey(*static_cast<QKeyEvent*>(event))) {
        // Enter in either field confirms, whatever the modifiers.
        confirm();
        // Returning true consumes the key, so the field does not handle the Enter as well.
        return true;
    }
    if (watched == m_priority && event->type() == QEvent::FocusIn) {
        // After the frame, so the click that gave the focus does not place the cursor over the
        // selection: a digit typed then replaces the priority.
        QTimer::singleShot(0, m_priority, [field = QPointer<QLineEdit>(m_priority)] {
            // The QPointer and the focus check skip the selection if the field is gone or has lost
            // the focus before the queued call runs.
            if (field && field->hasFocus())
                field->selectAll();
        });
    } else if (watched == m_priority && event->type() == QEvent::FocusOut) {
        // Tabbing away from an emptied priority shows the default again rather than a blank field.
        restoreDefaultPriorityIfNeeded();
    }
    return QDialog::eventFilter(watched, event);
}

void NewTaskDialog::keyPressEvent(QKeyEvent* event)
{
    // Keys the buttons passed on.
    if (isDialogEnterKey(*event)) {
        // Accepted and not passed to QDialog, so its own Enter handling does not run as well.
        event->accept();
        confirm();
        return;
    }
    QDialog::keyPressEvent(event);
}

QFuture<std::optional<NewTaskDialogResult>> showNewTaskDialog(QWidget& context)
{
    // Shared so the promise outlives this function inside the lambda that finishes it.
    auto promise = std::make_shared<QPromise<std::optional<NewTaskDialogResult>>>();
    // Started at once, so the returned future reads as running until the dialog answers.
    promise->start();
    auto* dialog = new NewTaskDialog;
    // The connection has the dialog as its context, so it is removed when the dialog is destroyed;
    // answered comes from finished, and adds the one result and ends the future.
    QObject::connect(dialog, &NewTaskDialog::answered, dialog,
                     [promise](const std::optional<NewTaskDialogResult>& result) {
                         promise->addResult(result);
                         promise->finish();
                     });
    InWindowDialogLayer::present(context, dialog);
    return promise->future();
}

} // namespace vellora

#include "moc_new_task_dialog.cpp"
