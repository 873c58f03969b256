#pragma once

#include "presentation/theme/app_theme_data.h"

#include <QDialog>
#include <QFuture>
#include <QList>
#include <QTextLayout>

#include <functional>

class QPushButton;

namespace vellora {

class PaintedText;

// What a delete confirmation says: plain text, with runs set apart by formats.
struct DeleteConfirmationMessage
{
    QString text;
    QList<QTextLayout::FormatRange> formats;

    bool operator==(const DeleteConfirmationMessage&) const = default;
};

// "Are you sure you want to delete task <title>? …", the title in bold, amber in a dark theme
// and brown-orange in a light one.
DeleteConfirmationMessage taskDeleteConfirmationMessage(const QString& taskTitle,
                                                        const AppThemeData& theme);
// "Delete <name>?", a blank line, "Its tasks will be deleted.", the name set apart as a task's
// title is. A name or title of more than 120 characters is cut there with an ellipsis.
DeleteConfirmationMessage projectDeleteConfirmationMessage(const QString& projectName,
                                                           const AppThemeData& theme);
// The message of "Delete prompt?".
DeleteConfirmationMessage promptDeleteConfirmationMessage();

// Asks before something is deleted or replaced for good: the title, the message (selectable),
// "Cancel" and the confirming button ("Delete" unless named) in the error colour. It answers once:
// true for Delete, false for Cancel or any other way of closing it.
class DeleteConfirmationDialog final : public QDialog
{
    Q_OBJECT

public:
    static inline const QString promptTitle = QStringLiteral("Delete prompt?");
    static inline const QString taskTitle = QStringLiteral("Delete task?");

    DeleteConfirmationDialog(const QString& title, const DeleteConfirmationMessage& message,
                             const AppThemeData& theme, QWidget* parent = nullptr,
                             const QString& confirmLabel = QStringLiteral("Delete"));
    ~DeleteConfirmationDialog() override;

    PaintedText* messageText() const { return m_message; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void answered(bool confirmed);

private:
    PaintedText* m_message = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_delete = nullptr;
};

// Opens the confirmation as a window-modal dialog over `parent`, deleted once it closes;
// `onAnswered` gets its answer.
DeleteConfirmationDialog* showDeleteConfirmationDialog(QWidget* parent, const QString& title,
                                                       const DeleteConfirmationMessage& message,
                                                       const AppThemeData& theme,
                                                       std::function<void(bool)> onAnswered);

// "Import backup?": what an import replaces, with "Cancel" and "Import backup"; true only when
// the user confirms.
QFuture<bool> showImportBackupConfirmationDialog(QWidget* parent, const AppThemeData& theme);

} // namespace vellora
