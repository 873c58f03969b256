#include "presentation/widgets/saving_dialog.h"

#include "core/logging/app_logger.h"
#include "presentation/theme/app_style_classes.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellora {

namespace {

QPushButton* savingDialogButton(const QString& label, const char* kind, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    setAppStyleClass(button, AppStyleClass::buttonProperty, kind);
    // Enter belongs to the dialog (it saves), never to the focused button.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

SavingDialog::SavingDialog(const QString& title, ErrorToast showErrorToast, QWidget* parent)
    : QDialog(parent)
    , m_showErrorToast(std::move(showErrorToast))
{
    setWindowTitle(title);

    auto* heading = new QLabel(title, this);
    heading->setTextFormat(Qt::PlainText);
    setAppStyleClass(heading, AppStyleClass::textStyleProperty, "titleLarge");

    m_cancel = savingDialogButton(QStringLiteral("Cancel"), AppStyleClass::textButton, this);
    m_save = savingDialogButton(QStringLiteral("Save"), AppStyleClass::filledButton, this);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &SavingDialog::save);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(m_cancel);
    actions->addWidget(m_save);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(24, 20, 24, 18);
    m_column->setSpacing(16);
    m_column->addWidget(heading);
    m_column->addLayout(actions);
}

SavingDialog::~SavingDialog() = default;

void SavingDialog::setField(QWidget* field)
{
    m_field = field;
    m_column->insertWidget(1, field);
    field->installEventFilter(this);
    field->setFocus();
}

void SavingDialog::save()
{
    if (m_saving || !readyToSave())
        return;
    m_saving = true;
    try {
        submit();
    } catch (const std::exception& error) {
        // The dialog stays with the text as typed, so the user can try again.
        m_saving = false;
        AppLogger::instance().warning(QStringLiteral("dialog save failed"), LogCategory::storage,
                                      {{QStringLiteral("dialog"), windowTitle()}}, LogValue(error));
        if (m_showErrorToast)
            m_showErrorToast(QString::fromUtf8(error.what()));
        return;
    }
    accept();
}

bool SavingDialog::isSaveKey(const QKeyEvent& event) const
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

bool SavingDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress &&
        isSaveKey(static_cast<const QKeyEvent&>(*event))) {
        save();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void SavingDialog::keyPressEvent(QKeyEvent* event)
{
    // Keys the focused button or field passed on.
    if (isSaveKey(*event)) {
        event->accept();
        save();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vellora
