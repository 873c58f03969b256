#include "presentation/widgets/composer_text_editor.h"

#include "application/services/composer_text_controller.h"

namespace vellora {

ComposerTextEditorViewController::ComposerTextEditorViewController(QObject* parent)
    : QObject(parent)
{}

void ComposerTextEditorViewController::revealRange(const TextRange& range)
{
    m_pendingRange = range;
}

bool ComposerTextEditorViewController::isAttached() const
{
    return m_editor != nullptr;
}

void ComposerTextEditorViewController::attach(ComposerTextEditor* editor)
{
    m_editor = editor;
}

void ComposerTextEditorViewController::detach(const ComposerTextEditor* editor)
{
    if (m_editor == editor)
        m_editor = nullptr;
}

void ComposerTextEditorViewController::revealPendingRange() {}

ComposerTextEditor::ComposerTextEditor(ComposerTextController& controller, QWidget* parent)
    : QPlainTextEdit(parent)
    , m_controller(controller)
{
    setUndoRedoEnabled(false);
}

ComposerTextEditor::~ComposerTextEditor() = default;

void ComposerTextEditor::setViewController(ComposerTextEditorViewController* viewController)
{
    m_viewController = viewController;
}

void ComposerTextEditor::setHighlights(const QList<TextMatchHighlight>& highlights)
{
    m_highlights = highlights;
}

void ComposerTextEditor::setOverrideKeyHandler(std::function<bool(QKeyEvent*)> handler)
{
    m_overrideKeyHandler = std::move(handler);
}

void ComposerTextEditor::setHintText(const QString& hint)
{
    setPlaceholderText(hint);
}

void ComposerTextEditor::setTextStyle(const AppThemeData& theme)
{
    Q_UNUSED(theme);
}

} // namespace vellora
