#pragma once

#include "domain/models/rows/snippet.h"
#include "presentation/widgets/saving_dialog.h"

#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;

namespace vellora {

class SnippetRepository;

// What the snippet editor's fields hold.
struct SnippetEditorFields
{
    QString title;
    QString content;
    QString includeOrder;
    bool includeInNewPrompts = false;
};

// The messages under the fields; none for a field that is fine.
struct SnippetEditorMessages
{
    std::optional<QString> title;
    std::optional<QString> content;
    std::optional<QString> includeOrder;

    bool isEmpty() const { return !title && !content && !includeOrder; }
    bool operator==(const SnippetEditorMessages&) const = default;
};
// The messages `fields` earn; with `showErrors` off (before the first refused save), none.
SnippetEditorMessages validateSnippetEditorFields(const SnippetEditorFields& fields,
                                                  bool showErrors = true);

// What a valid editor stores: the title trimmed, the content as typed, the include order only
// while the snippet is included.
struct SnippetSave
{
    QString title;
    QString content;
    bool includeInNewPrompts = false;
    std::optional<qint64> includeOrder;

    bool operator==(const SnippetSave&) const = default;
};
// None when validation refuses the fields.
std::optional<SnippetSave> snippetSaveOf(const SnippetEditorFields& fields);

// Creates a snippet or edits one: its title, content, and whether (and in which order) new
// tasks include it. Messages show under the fields once a save was refused and follow the
// input from then on. Control+Enter (or Meta+Enter) saves from anywhere; Enter alone saves
// nothing (in the content field it starts a line).
class SnippetEditorDialog final : public SavingDialog
{
    Q_OBJECT

public:
    // Stores a valid editor's fields; throws when it cannot.
    using Store = std::function<void(const SnippetSave& save)>;

    static constexpr int contentWidth = 520;
    static constexpr int contentMaxVisibleLines = 10;

    SnippetEditorDialog(const std::optional<Snippet>& snippet, Store store,
                        ErrorToast showErrorToast, QWidget* parent = nullptr);
    ~SnippetEditorDialog() override;

    SnippetEditorFields fields() const;
    bool showsValidation() const { return m_showValidation; }

protected:
    void submit() override;
    bool readyToSave() override;
    bool isSaveKey(const QKeyEvent& event) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    Store m_store;
    bool m_showValidation = false;
    QLineEdit* m_title;
    QLabel* m_titleMessage;
    QPlainTextEdit* m_content;
    QLabel* m_contentMessage;
    QCheckBox* m_include;
    QWidget* m_orderRow;
    QLineEdit* m_order;
    QLabel* m_orderMessage;
    QScrollArea* m_scroll;
};

// Opens the editor for `snippet` (none: a new snippet) over `context`'s window; it stores
// through `snippets` and deletes itself once closed.
SnippetEditorDialog* showSnippetEditorDialog(QWidget& context,
                                             const std::optional<Snippet>& snippet,
                                             const SnippetRepository& snippets,
                                             SavingDialog::ErrorToast showErrorToast);

} // namespace vellora
