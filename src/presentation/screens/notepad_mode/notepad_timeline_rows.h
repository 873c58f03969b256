#pragma once

#include "core/utils/dialog_prompt_text_projection.h"
#include "domain/models/dialog_list_item.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/text_match_highlight.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace vellora {

class Clock;
class CircularProgressIndicator;
class ComposerTextController;
class ComposerTextEditor;
class ComposerTextEditorViewController;
class NotepadDocumentTracker;
class NotepadLineNumberGutter;
class NotepadTextMinimap;

// A prompt's status as an 8 px dot that glows in the status's accent.
void paintNotepadStatusDot(QPainter& painter, const QPointF& center, const QColor& accent);

// The notepad's active prompt: a 17 px header ("Prompt 3" after its status dot) above the text
// field, framed by the line numbers and, from 300 px on, the minimap.
class NotepadActiveDialogEntry final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int headerHeight = 17;
    static constexpr int textInset = 10;

    NotepadActiveDialogEntry(ComposerTextEditorViewController& viewController,
                             NotepadDocumentTracker& document, QWidget* parent = nullptr);
    ~NotepadActiveDialogEntry() override;

    // Builds the text field for `composer` (again when it is another one).
    void setComposer(ComposerTextController& composer);
    void show(const QString& dialogId, const QString& status, int promptNumber, bool readOnly,
              const QColor& statusAccent);
    void setTheme(const AppThemeData& theme);

    ComposerTextEditor* textField() const { return m_textField; }
    QWidget* header() const;
    NotepadLineNumberGutter* gutter() const { return m_gutter; }
    NotepadTextMinimap* minimap() const { return m_minimap; }
    const QString& dialogId() const { return m_dialogId; }

signals:
    void headerTapped();
    void statusMenuRequested(const QPoint& globalPosition);
    void undoRequested();
    void redoRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Header;

    void applyTheme();
    void layOut();

    ComposerTextEditorViewController& m_viewController;
    NotepadDocumentTracker& m_document;
    QPointer<ComposerTextController> m_composer;
    Header* m_header = nullptr;
    ComposerTextEditor* m_textField = nullptr;
    NotepadLineNumberGutter* m_gutter = nullptr;
    NotepadTextMinimap* m_minimap = nullptr;
    QString m_dialogId;
    bool m_readOnly = false;
    AppThemeData m_theme;
};

// Every other prompt: its status dot and a one-line preview; a click opens it, a secondary
// click asks for the status menu. While the prompt is being opened a spinner follows the
// preview and the row takes no clicks.
class NotepadCollapsedDialogRow final : public QWidget
{
    Q_OBJECT

public:
    explicit NotepadCollapsedDialogRow(Clock& clock, QWidget* parent = nullptr);

    void show(const DialogListItem& item, bool isOpening, bool offersStatusMenu,
              const QColor& statusAccent, const AppThemeData& theme);
    const QString& dialogId() const { return m_dialogId; }
    const QString& previewText() const { return m_previewText; }
    bool isOpening() const { return m_isOpening; }
    // The find matches in the prompt's full text; those the preview shows are painted.
    void setHighlights(const QList<TextMatchHighlight>& sourceMatches);
    const QList<TextMatchHighlight>& previewHighlights() const { return m_highlights; }

signals:
    void openRequested(const QString& dialogId);
    void statusMenuRequested(const QString& dialogId, const QString& status,
                             const QPoint& globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CircularProgressIndicator* m_spinner;
    QString m_dialogId;
    QString m_status;
    DialogPromptTextProjection m_preview;
    QString m_previewText;
    QList<TextMatchHighlight> m_highlights;
    bool m_isOpening = false;
    bool m_offersStatusMenu = false;
    QColor m_accent;
    QColor m_textColor;
    QColor m_separator;
};

} // namespace vellora
