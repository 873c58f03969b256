#pragma once

#include "application/services/conversation_editing/composer_autosave.h"
#include "core/prompt_target.h"
#include "presentation/screens/workspace_pane/composer_panel_model.h"
#include "presentation/screens/workspace_pane/composer_size_state.h"
#include "presentation/screens/workspace_pane/composer_tag_editor_dialog.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/text_match_highlight.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class QPushButton;
class QScrollArea;

namespace vellora {

class CircularProgressIndicator;
class Clock;
class ComposerResizeHandle;
class ComposerTextController;
class ComposerTextEditor;
class FloatingCountBadge;
class MetaBadge;
class PromptCopySplitButton;
class ComposerPanelSurface;
class ComposerPanelBody;

// What the pane shows in the composer; handed over whole on every build of the pane.
struct ComposerPanelInputs
{
    QString conversationId;
    // The height the pane's body offers; the panel is never taller (0 when negative).
    qreal availableHeight = 0;
    // The natural body's largest editor height (0.45 of the available height, 140..420).
    qreal defaultBodyHeight = 140;
    bool isDropTargetHovered = false;
    bool isExpanded = false;
    bool isInputMinimized = false;
    // The body height chosen by dragging.
    std::optional<qreal> bodyHeightOverride;
    QString hintText;
    QString versionLabel;
    QString updatedLabel;
    ComposerSaveState saveState = ComposerSaveState::saved;
    // The open prompt's tags: their count on the tags button, their text in the tag editor.
    QStringList tagNames;
    // The open prompt's attachments not picked as photos: the count on the attach button.
    int attachmentCount = 0;
    // Files are being imported into the open prompt.
    bool isImportingAttachments = false;
    PromptTarget promptTarget = defaultPromptTarget;
    AppThemeData theme;
    // The find-in-view and search matches in the composer's text.
    QList<TextMatchHighlight> highlights;

    bool operator==(const ComposerPanelInputs&) const = default;
};

// The composer at the foot of the workspace pane: a toolbar that is also the handle to resize it
// (tags, copy, snippets, expand and minimize), the prompt editor over the editing service's text
// controller, and a status row with the save state, the last save, the version, "v+" and the
// attach button (with a spinner while files are imported). It
// holds no prompt data and decides no size: it shows the size the pane gives it and asks for
// changes through its signals.
class ComposerPanel final : public QWidget
{
    Q_OBJECT

public:
    static inline const QString panelKey = QStringLiteral("composerPanel");
    static inline const QString attachSpinnerKey =
        QStringLiteral("composerAttachmentLoadingSpinner");
    static inline const QString copyMenuKey = QStringLiteral("composerCopyTargetMenuButton");
    static inline const QString savedLabel = QStringLiteral("Saved");
    // While keystrokes wait for the autosave: nothing may claim they are saved yet.
    static inline const QString savingLabel = QStringLiteral("Saving...");
    static inline const QString notSavedLabel = QStringLiteral("Not saved");
    // The "Saved" label once everything is written: a deep blue, lightened on a dark theme's
    // panel, where the deep blue cannot be read.
    static quint32 savedColor(const AppThemeData& theme);
    static constexpr int outsidePadding = 12;
    static constexpr int insidePadding = 10;
    static constexpr qreal cornerRadius = 14;
    static constexpr int outlineAnimationMs = 160;
    static constexpr int naturalMinLines = 8;
    static constexpr qreal naturalMinEditorHeight = 140;
    // Room the status row leaves in a sized or expanded body.
    static constexpr qreal statusRowRoom = 18;

    ComposerPanel(ComposerTextController& controller, Clock& clock, QWidget* parent = nullptr);
    ~ComposerPanel() override;

    void setInputs(const ComposerPanelInputs& inputs);
    const ComposerPanelInputs& inputs() const { return m_inputs; }
    void setTagSaving(ComposerTagSaving saving);

    ComposerTextEditor* editor() const { return m_editor; }
    PromptCopySplitButton* copyButton() const { return m_copy; }
    QPushButton* attachButton() const { return m_attachButton; }
    // The open tag editor, if any.
    ComposerTagEditorDialog* tagEditor() const { return m_tagEditor; }
    // Opens the tag editor with the open prompt's tags (or brings the open one forward).
    void showTagEditor();

    // The heights as laid out now, and what the panel keeps of earlier layouts.
    ComposerPanelHeights laidOutHeights() const;
    const ComposerPanelMeasurements& measurements() const { return m_measurements; }

signals:
    void undoRequested();
    void redoRequested();
    // The user changed the composer's text: the whole new text.
    void quickSearchTextEdited(const QString& text);
    void saveVersionRequested();
    void toggleExpandedRequested();
    void toggleMinimizedRequested();
    void resizeRequested(const vellora::ComposerResizeResult& result);
    void showSnippetsRequested();
    void copyRequested();
    void copyToTargetRequested(vellora::PromptTarget target);
    // The attach button: pick files for the open prompt.
    void attachRequested();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyTheme();
    void applyLabels();
    void applySizeMode();
    void updateNaturalEditorHeight();
    void scheduleMeasurement();
    void cacheMeasurements();
    void onToolbarTapped();
    void onResizeStarted(qreal globalY);
    void onResizeMoved(qreal globalY);
    void onResizeEnded();

    ComposerTextController& m_controller;
    ComposerPanelInputs m_inputs;
    ComposerTagSaving m_tagSaving;
    bool m_hasTheme = false;

    ComposerPanelSurface* m_surface = nullptr;
    ComposerResizeHandle* m_toolbar = nullptr;
    QPushButton* m_tagsButton = nullptr;
    FloatingCountBadge* m_tagCount = nullptr;
    PromptCopySplitButton* m_copy = nullptr;
    QPushButton* m_snippetsButton = nullptr;
    QPushButton* m_expandButton = nullptr;
    QPushButton* m_minimizeButton = nullptr;
    ComposerPanelBody* m_body = nullptr;
    ComposerTextEditor* m_editor = nullptr;
    QWidget* m_statusRow = nullptr;
    MetaBadge* m_saveBadge = nullptr;
    MetaBadge* m_updatedBadge = nullptr;
    MetaBadge* m_versionBadge = nullptr;
    QPushButton* m_saveVersionButton = nullptr;
    CircularProgressIndicator* m_attachSpinner = nullptr;
    QPushButton* m_attachButton = nullptr;
    FloatingCountBadge* m_attachCount = nullptr;
    QPointer<ComposerTagEditorDialog> m_tagEditor;

    ComposerPanelMeasurements m_measurements;
    std::optional<ComposerResizeSession> m_resizeSession;
    std::optional<qreal> m_resizeStartGlobalY;
    bool m_measurementScheduled = false;
    // The natural height was asked for while the panel was hidden.
    bool m_naturalHeightStale = false;
    int m_editorChrome = 0;
};

} // namespace vellora
