#pragma once

#include "application/sync_orchestration/library_resolution.h"
#include "presentation/theme/app_theme_data.h"

#include <QPushButton>

namespace vellora {

class PaintedText;

// One choice of the sync resolution dialog: a full-width button with its title over a short
// description. The emphasised choice is filled with the primary colour, the others outlined.
// The texts leave every press to the button.
class SyncRepairChoiceButton final : public QPushButton
{
    Q_OBJECT

public:
    static constexpr int minimumChoiceHeight = 68;

    SyncRepairChoiceButton(const SyncRepairChoice& choice, const AppThemeData& theme,
                           QWidget* parent = nullptr);

    SyncRepairDialogAction action() const { return m_action; }
    PaintedText* titleText() const { return m_title; }
    PaintedText* descriptionText() const { return m_description; }

    // From the texts' layout, which also gives the height for a width.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    SyncRepairDialogAction m_action;
    PaintedText* m_title = nullptr;
    PaintedText* m_description = nullptr;
};

} // namespace vellora
