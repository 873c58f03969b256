/*
 * Builds the confirmation dialog, with heading, painted message, and Cancel and confirm buttons,
 * and the messages for deleting a task, project or prompt. Task and project messages put the name
 * in, cut when long, with a bold coloured format over exactly its characters. Each way of closing
 * the dialog becomes one answered(bool). showDeleteConfirmationDialog hands the answer to a
 * callback; showImportBackupConfirmationDialog reuses the dialog with another button label and
 * returns a QFuture. Both dialogs free themselves on close.
 */
#include "presentation/screens/workspace_pane/delete_confirmation_dialog.h"

#include "presentation/theme/app_style_classes.h"
#include "presentation/widgets/dialog_parts.h"
#include "presentation/widgets/dismissible_selection_area.h"
#include "presentation/widgets/painted_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace vellora {

namespace {

// Name colours for dark and light themes, as ARGB values for QColor::fromRgba.
constexpr quint32 darkTaskTitleColor = 0xFFFFC857;
constexpr quint32 lightTaskTitleColor = 0xFFB26A00;
// The painted message wraps at this fixed width.
constexpr int messageWidth = 380;

// The most of a name the question shows: a longer one would push the rest of the sentence out
// of the dialog.
constexpr qsizetype longestShownName = 120;

QString cutName(const QString& name)
{
    // For example, a 200-character name keeps 119 characters plus the ellipsis, 120 in all.
    if (name.size() <= longestShownName)
        return name;
    qsizetype kept = longestShownName - 1;
    // Never half a surrogate pair.
    if (name.at(kept - 1).isHighSurrogate())
        --kept;
    return name.first(kept) + u'\u2026';
}

// `before`, then `name` (cut when very long) in bold in the theme's accent for names, then
// `after`.
DeleteConfirmationMessage messageNaming(const QString& before, const QString& fullName,
                                        const QString& after, const AppThemeData& theme)
{
    const QString name = cutName(fullName);
    QTextCharFormat nameFormat;
    nameFormat.setFontWeight(QFont::Bold);
    nameFormat.setForeground(
        QColor::fromRgba(theme.isDark() ? darkTaskTitleColor : lightTaskTitleColor));
    // The format's start and length count UTF-16 units of the joined text. "Delete " is 7 units,
    // so a project named "Alpha" is formatted from 7 for 5.
    return {before + name + after, {{int(before.size()), int(name.size()), nameFormat}}};
}

} // namespace

DeleteConfirmationMessage taskDeleteConfirmationMessage(const QString& taskTitle,
                                                        const AppThemeData& theme)
{
    return messageNaming(QStringLiteral("Are you sure you want to delete task "), taskTitle,
                         QStringLiteral("? All prompts and attachments in it will be removed."),
                         theme);
}

DeleteConfirmationMessage projectDeleteConfirmationMessage(const QString& projectName,
                                                           const AppThemeData& theme)
{
    return messageNaming(QStringLiteral("Delete "), projectName,
                         QStringLiteral("?\n\nIts tasks will be deleted."), theme);
}

DeleteConfirmationMessage promptDeleteConfirmationMessage()
{
    // No name in it, so there are no formats.
    return {QStringLiteral("Are you sure you want to delete this prompt? Its saved versions and "
                           "attachments will be removed."),
            {}};
}

DeleteConfirmationDialog::DeleteConfirmationDialog(const QString& title,
                                                   const DeleteConfirmationMessage& message,
                                                   const AppThemeData& theme, QWidget* parent,
                                                   const QString& confirmLabel)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("deleteConfirmationDialog"));
    setWindowTitle(title);

    auto* heading = dialogHeading(title);

    m_message = new PaintedText;
    m_message->setObjectName(QStringLiteral("deleteConfirmationMessage"));
    AppTextStyle style = theme.textTheme.bodyMedium;
    // The message uses the body style, recoloured to the theme's on-surface-variant colour.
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

    m_cancel = dialogActionButton(QStringLiteral("Cancel"), AppStyleClass::textButton, this);
    m_delete = dialogActionButton(confirmLabel, AppStyleClass::filledButton, this);
    m_delete->setObjectName(QStringLiteral("deleteConfirmationDeleteButton"));
    // The confirm button takes the theme's error colour, with on-error text and a hover background
    // 12% lighter.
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

    QVBoxLayout* column = dialogColumn(*this, 20);
    column->addWidget(new DismissibleSelectionArea(texts, this));
    column->addLayout(dialogActionRow({m_cancel, m_delete}));
    // Focus starts on Cancel, so activating the focused button by keyboard does not confirm.
    m_cancel->setFocus();
}

DeleteConfirmationDialog::~DeleteConfirmationDialog() = default;

DeleteConfirmationDialog* showDeleteConfirmationDialog(QWidget* parent, const QString& title,
                                                       const DeleteConfirmationMessage& message,
                                                       const AppThemeData& theme,
                                                       std::function<void(bool)> onAnswered)
{
    auto* dialog = new DeleteConfirmationDialog(title, message, theme, parent);
    // Freed on close; the answered connection uses the dialog as its context, so it goes with it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &DeleteConfirmationDialog::answered, dialog,
                     [onAnswered = std::move(onAnswered)](bool confirmed) {
                         // An empty callback is allowed; the answer is then dropped.
                         if (onAnswered)
                             onAnswered(confirmed);
                     });
    // open() returns at once and the answer arrives later; the returned pointer is valid only
    // until the dialog closes.
    dialog->open();
    return dialog;
}

QFuture<bool> showImportBackupConfirmationDialog(QWidget* parent, const AppThemeData& theme)
{
    static const QString title = QStringLiteral("Import backup?");
    const DeleteConfirmationMessage message{
        QStringLiteral("Importing will replace the current local data.\n\n"
                       "Existing current data will be lost.\n\n"
                       "Create a fresh backup before importing if you may need the current "
                       "data.\n\n"
                       "This is a full restore, not a merge."),
        {}};
    // Held by the dialog's answer alone: a dialog taken down unanswered cancels the future.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    // chopped(1) drops the title's final "?", so the button reads "Import backup".
    auto* dialog = new DeleteConfirmationDialog(title, message, theme, parent, title.chopped(1));
    dialog->setObjectName(QStringLiteral("importBackupConfirmationDialog"));
    dialog->deleteButton()->setObjectName(QStringLiteral("importBackupConfirmButton"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &DeleteConfirmationDialog::answered, dialog,
                     [promise](bool confirmed) {
                         // Since answered fires once per finished, the promise gets exactly one
                         // result before it is finished.
                         promise->addResult(confirmed);
                         promise->finish();
                     });
    dialog->open();
    // Returned before the user answers; the caller waits on the future or attaches a continuation.
    return promise->future();
}

} // namespace vellora
