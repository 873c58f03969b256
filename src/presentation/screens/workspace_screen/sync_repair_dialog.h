#pragma once

#include "application/sync_orchestration/library_resolution.h"
#include "presentation/theme/app_theme_data.h"

#include <QDialog>
#include <QFuture>

#include <optional>

class QPushButton;

namespace vellora {

class PaintedText;
class SyncRepairChoiceButton;

// Asks how sync goes on when a run stopped for the user: the reason's title and introduction,
// what is known about the local and the cloud library, the four choices and a note on what a
// source of truth means. Texts are selectable. A choice closes it with its action; "Cancel",
// Escape or any other way of closing it leaves none.
class SyncRepairDialog final : public QDialog
{
    Q_OBJECT

public:
    static constexpr int contentWidth = 520;

    SyncRepairDialog(LibraryResolutionReason reason, const LibraryResolutionContext& context,
                     const AppThemeData& theme, QWidget* parent = nullptr);
    ~SyncRepairDialog() override;

    const std::optional<SyncRepairDialogAction>& chosenAction() const { return m_chosen; }
    SyncRepairChoiceButton* choiceButton(SyncRepairDialogAction action) const;
    QPushButton* cancelButton() const { return m_cancel; }
    PaintedText* introductionText() const { return m_introduction; }
    // The lines about the two libraries; null when nothing is known.
    QWidget* contextBlock() const { return m_context; }

private:
    QWidget* buildContextBlock(const LibraryResolutionContext& context, const AppThemeData& theme);
    void choose(SyncRepairDialogAction action);

    std::optional<SyncRepairDialogAction> m_chosen;
    PaintedText* m_introduction = nullptr;
    QWidget* m_context = nullptr;
    QList<SyncRepairChoiceButton*> m_choices;
    QPushButton* m_cancel = nullptr;
};

// Opens the dialog window-modal over `parent`, deleted once it closes; the future gives the
// choice, or none.
QFuture<std::optional<SyncRepairDialogAction>>
showSyncRepairDialog(QWidget* parent, LibraryResolutionReason reason,
                     const LibraryResolutionContext& context, const AppThemeData& theme);

} // namespace vellora
