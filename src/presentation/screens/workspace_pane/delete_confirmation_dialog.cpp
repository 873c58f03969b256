#include "presentation/screens/workspace_pane/delete_confirmation_dialog.h"

#include "presentation/theme/app_style_classes.h"
#include "presentation/widgets/dismissible_selection_area.h"
#include "presentation/widgets/painted_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellora {

namespace {

constexpr quint32 darkTaskTitleColor = 0xFFFFC857;
constexpr quint32 lightTaskTitleColor = 0xFFB26A00;
constexpr int messageWidth = 380;

QPushButton* confirmationButton(const QString& label, const char* kind, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    setAppStyleClass(button, AppStyleClass::buttonProperty, kind);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

DeleteConfirmationMessage taskDeleteConfirmationMessage(const QString& taskTitle,
                                                        const AppThemeData& theme)
{
    const QString before = QStringLiteral("Are you sure you want to delete task ");
    DeleteConfirmationMessage message;
    message.text =
        before + taskTitle + QStringLiteral("? All prompts and attachments in it will be removed.");
    QTextCharFormat titleFormat;
    titleFormat.setFontWeight(QFont::Bold);
    titleFormat.setForeground(
        QColor::fromRgba(theme.isDark() ? darkTaskTitleColor : lightTaskTitleColor));
    message.formats.append({int(before.size()), int(taskTitle.size()), titleFormat});
    return message;
}

DeleteConfirmationMessage promptDeleteConfirmationMessage()
{
    return {QStringLiteral("Are you sure you want to delete this prompt? Its saved versions and "
                           "attachments will be removed."),
            {}};
}

DeleteConfirmationDialog::DeleteConfirmationDialog(const QString& title,
                                                   const DeleteConfirmationMessage& message,
                                                   const AppThemeData& theme, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("deleteConfirmationDialog"));
    setWindowTitle(title);

    auto* heading = new QLabel(title);
    heading->setTextFormat(Qt::PlainText);
    setAppStyleClass(heading, AppStyleClass::textStyleProperty, "titleLarge");

    m_message = new PaintedText;
    m_message->setObjectName(QStringLiteral("deleteConfirmationMessage"));
    AppTextStyle style = theme.textTheme.bodyMedium;
    style.color = theme.colorScheme.onSurfaceVariant;
    m_message->setTextStyle(style);
    m_message->setText(message.text);
    m_message->setFormats(message.formats);
    m_message->setFixedWidth(messageWidth);

    auto* texts = new QWidget;
    auto* textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(16);
    textColumn->addWidget(heading);
    textColumn->addWidget(m_message);

    m_cancel = confirmationButton(QStringLiteral("Cancel"), AppStyleClass::textButton, this);
    m_delete = confirmationButton(QStringLiteral("Delete"), AppStyleClass::filledButton, this);
    m_delete->setObjectName(QStringLiteral("deleteConfirmationDeleteButton"));
    const QColor error = QColor::fromRgba(theme.colorScheme.error);
    m_delete->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; }"
                       "QPushButton:hover { background: %3; }")
            .arg(error.name(QColor::HexArgb),
                 QColor::fromRgba(theme.colorScheme.onError).name(QColor::HexArgb),
                 error.lighter(112).name(QColor::HexArgb)));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_delete, &QPushButton::clicked, this, &QDialog::accept);
    // Every way of closing answers, and only once.
    connect(this, &QDialog::finished, this,
            [this](int result) { emit answered(result == QDialog::Accepted); });

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(m_cancel);
    actions->addWidget(m_delete);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 18);
    column->setSpacing(20);
    column->addWidget(new DismissibleSelectionArea(texts, this));
    column->addLayout(actions);
    m_cancel->setFocus();
}

DeleteConfirmationDialog::~DeleteConfirmationDialog() = default;

DeleteConfirmationDialog* showDeleteConfirmationDialog(QWidget* parent, const QString& title,
                                                       const DeleteConfirmationMessage& message,
                                                       const AppThemeData& theme,
                                                       std::function<void(bool)> onAnswered)
{
    auto* dialog = new DeleteConfirmationDialog(title, message, theme, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &DeleteConfirmationDialog::answered, dialog,
                     [onAnswered = std::move(onAnswered)](bool confirmed) {
                         if (onAnswered)
                             onAnswered(confirmed);
                     });
    dialog->open();
    return dialog;
}

} // namespace vellora
