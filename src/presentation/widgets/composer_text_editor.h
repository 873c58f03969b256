#pragma once

#include "core/utils/text_range.h"
#include "presentation/widgets/text_match_highlight.h"

#include <QList>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>

#include <functional>
#include <optional>

class QKeyEvent;

namespace vellora {

class ComposerTextController;
class ComposerTextEditor;
struct AppThemeData;

// Brings a text range of the composer into view (the pane's find-in-view reveal uses it).
class ComposerTextEditorViewController : public QObject
{
    Q_OBJECT

public:
    explicit ComposerTextEditorViewController(QObject* parent = nullptr);

    // Scrolls the attached editor so the range is visible; does nothing while detached, and
    // waits for the first layout when called before it.
    void revealRange(const TextRange& range);
    bool isAttached() const;

private:
    friend class ComposerTextEditor;
    void attach(ComposerTextEditor* editor);
    void detach(const ComposerTextEditor* editor);
    void revealPendingRange();

    QPointer<ComposerTextEditor> m_editor;
    std::optional<TextRange> m_pendingRange;
};

// The one multi-line prompt editor (also used by notepad mode later).
class ComposerTextEditor : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit ComposerTextEditor(ComposerTextController& controller, QWidget* parent = nullptr);
    ~ComposerTextEditor() override;

    void setViewController(ComposerTextEditorViewController* viewController);
    // Painted as extra selections.
    void setHighlights(const QList<TextMatchHighlight>& highlights);
    // Tried first on every key press (the composer override table); true = handled.
    void setOverrideKeyHandler(std::function<bool(QKeyEvent*)> handler);
    void setHintText(const QString& hint);
    // The font chain, 11 px, and the colours of the theme.
    void setTextStyle(const AppThemeData& theme);

signals:
    void undoRequested();
    void redoRequested();
    // The user changed the text (not a programmatic value): the new whole text.
    void textEdited(const QString& text);

private:
    ComposerTextController& m_controller;
    QPointer<ComposerTextEditorViewController> m_viewController;
    std::function<bool(QKeyEvent*)> m_overrideKeyHandler;
    QList<TextMatchHighlight> m_highlights;
};

} // namespace vellora
