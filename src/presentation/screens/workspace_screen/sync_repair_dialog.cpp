/*
 * Builds a fixed-width dialog: a selectable block with the heading, the introduction and optional
 * context lines, one choice button per action the reason offers, a selectable note, and a Cancel
 * button. A choice stores its action in m_chosen and accepts; Cancel rejects with m_chosen left
 * empty. showSyncRepairDialog opens the dialog window-modal and turns its finished signal into a
 * future carrying chosenAction().
 */
#include "presentation/screens/workspace_screen/sync_repair_dialog.h"

#include "presentation/screens/workspace_screen/sync_repair_choice_button.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/widgets/dialog_parts.h"
#include "presentation/widgets/dismissible_selection_area.h"
#include "presentation/widgets/painted_text.h"

#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace vellora {

namespace {

constexpr int blockGap = 12;
constexpr int choiceGap = 10;
constexpr int contextLineGap = 4;
constexpr int headingGap = 16;

// Created without a parent; the layout it is added to reparents it.
PaintedText* dialogText(const QString& text, AppTextStyle style, quint32 color)
{
    auto* painted = new PaintedText;
    // `style` is a copy, so the colour override leaves the theme's style as it was.
    style.color = color;
    painted->setTextStyle(style);
    painted->setText(text);
    return painted;
}

QVBoxLayout* bareColumn(QWidget* owner, int spacing)
{
    // Installs the column on `owner` with no margins.
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

} // namespace

SyncRepairDialog::SyncRepairDialog(LibraryResolutionReason reason,
                                   const LibraryResolutionContext& context,
                                   const AppThemeData& theme, QWidget* parent)
    : QDialog(parent)
{
    const QString title = libraryResolutionTitle(reason);
    setObjectName(QStringLiteral("syncRepairDialog"));
    setWindowTitle(title);
    setAccessibleName(title);
    const MaterialColorScheme& scheme = theme.colorScheme;
    // A zero onSurfaceVariant counts as unset and falls back to onSurface.
    const quint32 muted = scheme.onSurfaceVariant ? scheme.onSurfaceVariant : scheme.onSurface;

    // Heading, introduction and what is known: one selectable block above the choices.
    auto* about = new QWidget;
    QVBoxLayout* aboutColumn = bareColumn(about, 0);
    aboutColumn->addWidget(dialogHeading(title));
    aboutColumn->addSpacing(headingGap);
    m_introduction =
        dialogText(libraryResolutionIntroduction(reason), theme.textTheme.bodyMedium, muted);
    m_introduction->setObjectName(QStringLiteral("syncRepairIntroduction"));
    aboutColumn->addWidget(m_introduction);
    if (context.hasAnyContext()) {
        aboutColumn->addSpacing(blockGap);
        // buildContextBlock is the only place that sets m_context.
        aboutColumn->addWidget(buildContextBlock(context, theme));
    }

    auto* choices = new QWidget;
    QVBoxLayout* choiceColumn = bareColumn(choices, choiceGap);
    for (const SyncRepairChoice& choice : syncRepairChoices(reason)) {
        auto* button = new SyncRepairChoiceButton(choice, theme);
        connect(button, &QPushButton::clicked, this,
                [this, action = choice.action] { choose(action); });
        choiceColumn->addWidget(button);
        // Kept in the order syncRepairChoices gives, for choiceButton's lookup.
        m_choices << button;
    }

    auto* note = dialogText(libraryResolutionNote(), theme.textTheme.bodySmall, muted);
    note->setObjectName(QStringLiteral("syncRepairNote"));

    auto* content = new QWidget;
    // The fixed width is what the wrapping texts measure their heights against.
    content->setFixedWidth(contentWidth);
    QVBoxLayout* contentColumn = bareColumn(content, 0);
    // The choices sit outside both selection areas.
    contentColumn->addWidget(new DismissibleSelectionArea(about, content));
    contentColumn->addSpacing(blockGap);
    contentColumn->addWidget(choices);
    contentColumn->addSpacing(blockGap);
    contentColumn->addWidget(new DismissibleSelectionArea(note, content));

    m_cancel = dialogActionButton(QStringLiteral("Cancel"), AppStyleClass::textButton, this);
    m_cancel->setObjectName(QStringLiteral("syncRepairCancelButton"));
    m_cancel->setAccessibleName(m_cancel->text());
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    QVBoxLayout* column = dialogColumn(*this, 20);
    column->addWidget(content);
    column->addLayout(dialogActionRow({m_cancel}));
    // The dialog takes the layout's size and cannot be resized.
    column->setSizeConstraint(QLayout::SetFixedSize);
    // Focus starts on Cancel rather than on a choice.
    m_cancel->setFocus();
}

SyncRepairDialog::~SyncRepairDialog() = default;

QWidget* SyncRepairDialog::buildContextBlock(const LibraryResolutionContext& context,
                                             const AppThemeData& theme)
{
    m_context = new QWidget;
    m_context->setObjectName(QStringLiteral("syncRepairContext"));
    QVBoxLayout* lines = bareColumn(m_context, contextLineGap);
    // The bottom margin adds one more line gap after the last line.
    lines->setContentsMargins(0, 0, 0, contextLineGap);
    for (const QString& line : libraryResolutionContextLines(context))
        lines->addWidget(dialogText(line, theme.textTheme.bodySmall, theme.colorScheme.onSurface));
    return m_context;
}

SyncRepairChoiceButton* SyncRepairDialog::choiceButton(SyncRepairDialogAction action) const
{
    // First match in order; null when the reason does not offer that action.
    for (SyncRepairChoiceButton* button : m_choices)
        if (button->action() == action)
            return button;
    return nullptr;
}

void SyncRepairDialog::choose(SyncRepairDialogAction action)
{
    // Set before accept() so that the finished handler reads it.
    m_chosen = action;
    accept();
}

QFuture<std::optional<SyncRepairDialogAction>>
showSyncRepairDialog(QWidget* parent, LibraryResolutionReason reason,
                     const LibraryResolutionContext& context, const AppThemeData& theme)
{
    // Held by the dialog's answer alone: a dialog taken down unanswered cancels the future.
    auto promise = std::make_shared<QPromise<std::optional<SyncRepairDialogAction>>>();
    // Started before the future is handed out, so callers see it running.
    promise->start();
    auto* dialog = new SyncRepairDialog(reason, context, theme, parent);
    // finished is emitted before the close deletes the dialog, so the handler can still read
    // chosenAction().
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QDialog::finished, dialog, [promise, dialog] {
        // Every close adds a result: a rejection gives an empty optional, not a cancelled future.
        promise->addResult(dialog->chosenAction());
        promise->finish();
    });
    // open() returns at once; the answer arrives only through the future.
    dialog->open();
    return promise->future();
}

} // namespace vellora
