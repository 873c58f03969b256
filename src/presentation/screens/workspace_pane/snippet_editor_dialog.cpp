/*
 * Validates and builds the snippet editor. validateSnippetEditorFields turns field text into
 * per-field messages. snippetSaveOf accepts fields only when that check, with errors on, yields
 * none, and then produces the record to store. The dialog keeps its inputs in a fixed-width form
 * inside a scroll area. Every input change runs refresh, which re-validates, shows or hides the
 * order row and resizes the dialog. readyToSave refuses invalid fields and turns the messages on;
 * submit hands the SnippetSave to the store callback.
 */
#include "presentation/screens/workspace_pane/snippet_editor_dialog.h"

#include "core/utils/text_normalizer.h"
#include "infrastructure/repositories/snippet_repository.h"
#include "presentation/screens/workspace_pane/snippet_library_model.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/widgets/context_menu_without_select_all.h"
#include "presentation/widgets/required_trimmed_text_validator.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace vellora {

namespace {

// The height up to which the dialog grows with its fields.
constexpr int maxFieldsHeight = 480;

// A function-local static, built on first use and shared by every editor; it carries the message
// shown for an empty title.
const RequiredTrimmedTextValidator& titleValidator()
{
    static const RequiredTrimmedTextValidator validator(QStringLiteral("Title is required"));
    return validator;
}

// The same shared-validator pattern as the title one, for the content field.
const RequiredTrimmedTextValidator& contentValidator()
{
    static const RequiredTrimmedTextValidator validator(QStringLiteral("Content is required"));
    return validator;
}

// A line under a field: a message in the error colour, or an explanation in the secondary one.
QLabel* messageLabel(const QString& key, const char* role, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(key);
    // Plain text, so a message is never interpreted as rich text markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setAppStyleClass(label, AppStyleClass::textStyleProperty, "bodySmall");
    setAppStyleClass(label, AppStyleClass::textRoleProperty, role);
    return label;
}

// A label with no message is hidden, so it takes no room in the column. refresh then resizes the
// dialog to match.
void showMessage(QLabel* label, const std::optional<QString>& message)
{
    label->setText(message.value_or(QString()));
    label->setVisible(message.has_value());
}

bool isEnter(const QKeyEvent& event)
{
    // The main Return key and the keypad Enter both count.
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

bool isModifiedEnter(const QKeyEvent& event)
{
    // Enter counts only with Control or Meta held; extra modifiers such as Shift do not stop it
    // matching.
    return isEnter(event) && (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
}

} // namespace

SnippetEditorMessages validateSnippetEditorFields(const SnippetEditorFields& fields,
                                                  bool showErrors)
{
    // Title and content judgements come from the shared validators, which are passed showErrors.
    // The order message starts empty and is decided below.
    SnippetEditorMessages messages{
        .title = titleValidator().validate(fields.title, showErrors),
        .content = contentValidator().validate(fields.content, showErrors),
        .includeOrder = std::nullopt,
    };
    // The order is judged only while the include box is checked and errors are shown, so text left
    // in a hidden order field is never reported. For example, "1.5" fails parseIncludeOrder and
    // earns the integer message.
    if (showErrors && fields.includeInNewPrompts &&
        !parseIncludeOrder(fields.includeOrder).acceptable)
        messages.includeOrder = QStringLiteral("Include order must be an integer");
    return messages;
}

std::optional<SnippetSave> snippetSaveOf(const SnippetEditorFields& fields)
{
    // This uses the default showErrors of true, so whether the fields can be saved does not depend
    // on whether the messages are currently visible.
    if (!validateSnippetEditorFields(fields).isEmpty())
        return std::nullopt;
    // Only the title is trimmed. The order is parsed again and dropped while the box is unchecked:
    // an order of "3" with the box off stores no order.
    return SnippetSave{
        .title = TextNormalizer::trim(fields.title),
        .content = fields.content,
        .includeInNewPrompts = fields.includeInNewPrompts,
        .includeOrder = fields.includeInNewPrompts ? parseIncludeOrder(fields.includeOrder).value
                                                   : std::nullopt,
    };
}

// An existing snippet gives the "Edit snippet" heading; none gives "New snippet".
SnippetEditorDialog::SnippetEditorDialog(const std::optional<Snippet>& snippet, Store store,
                                         ErrorToast showErrorToast, QWidget* parent)
    : SavingDialog(snippet ? QStringLiteral("Edit snippet") : QStringLiteral("New snippet"),
                   std::move(showErrorToast), parent)
    , m_store(std::move(store))
{
    setObjectName(QStringLiteral("snippetEditorDialog"));
    // The form is built without a parent and is parented when the scroll area takes it below.
    auto* form = new QWidget;
    form->setFixedWidth(contentWidth);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_title = new QLineEdit(snippet ? snippet->title : QString(), form);
    m_title->setObjectName(QStringLiteral("snippetEditorTitleField"));
    m_title->setPlaceholderText(QStringLiteral("Title"));
    m_title->setAccessibleName(QStringLiteral("Title"));
    installContextMenuWithoutSelectAll(*m_title);
    m_titleMessage = messageLabel(QStringLiteral("snippetEditorTitleMessage"),
                                  AppStyleClass::errorContent, form);
    column->addWidget(m_title);
    column->addWidget(m_titleMessage);
    column->addSpacing(10);

    m_content = new QPlainTextEdit(form);
    m_content->setObjectName(QStringLiteral("snippetEditorContentField"));
    m_content->setPlaceholderText(QStringLiteral("Snippet content"));
    m_content->setAccessibleName(QStringLiteral("Snippet content"));
    // Tab moves to the next field instead of inserting a tab character into the content.
    m_content->setTabChangesFocus(true);
    m_content->setPlainText(snippet ? snippet->content : QString());
    // At most ten lines show; more scroll inside the field.
    const QMargins margins = m_content->contentsMargins();
    // Ten line spacings, plus the document margin on both sides, plus the frame margins, rounded
    // up. For example, spacing 17, document margin 4 and frame margins 1 and 1 give 170 + 8 + 2 =
    // 180 pixels.
    m_content->setMaximumHeight(int(
        std::ceil(m_content->fontMetrics().lineSpacing() * contentMaxVisibleLines +
                  2 * m_content->document()->documentMargin() + margins.top() + margins.bottom())));
    // The dialog filters the content field's keys so Control+Enter saves instead of being handled
    // by the text edit.
    m_content->installEventFilter(this);
    m_contentMessage = messageLabel(QStringLiteral("snippetEditorContentMessage"),
                                    AppStyleClass::errorContent, form);
    column->addWidget(m_content);
    column->addWidget(m_contentMessage);
    column->addSpacing(8);

    m_include = new QCheckBox(QStringLiteral("Include in new tasks"), form);
    m_include->setObjectName(QStringLiteral("snippetEditorIncludeSwitch"));
    m_include->setAccessibleName(m_include->text());
    // Checked only for an existing snippet that is included; a new snippet starts unchecked.
    m_include->setChecked(snippet && snippet->includeInNewPrompts);
    column->addWidget(m_include);

    m_orderRow = new QWidget(form);
    auto* orderColumn = new QVBoxLayout(m_orderRow);
    orderColumn->setContentsMargins(0, 10, 0, 0);
    orderColumn->setSpacing(2);
    // Prefilled only when the snippet has an order; otherwise it stays empty, and the placeholder
    // shows.
    m_order = new QLineEdit(
        snippet && snippet->includeOrder ? QString::number(*snippet->includeOrder) : QString(),
        m_orderRow);
    m_order->setObjectName(QStringLiteral("snippetEditorIncludeOrderField"));
    m_order->setPlaceholderText(QStringLiteral("Include order"));
    m_order->setAccessibleName(QStringLiteral("Include order"));
    m_order->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    installContextMenuWithoutSelectAll(*m_order);
    auto* helper = messageLabel(QStringLiteral("snippetEditorIncludeOrderHelper"),
                                AppStyleClass::secondaryText, m_orderRow);
    helper->setText(QStringLiteral("Optional. Lower numbers appear first."));
    m_orderMessage = messageLabel(QStringLiteral("snippetEditorIncludeOrderMessage"),
                                  AppStyleClass::errorContent, m_orderRow);
    orderColumn->addWidget(m_order);
    orderColumn->addWidget(helper);
    orderColumn->addWidget(m_orderMessage);
    column->addWidget(m_orderRow);
    // The stretch keeps the fields at the top when the scroll area is taller than they need.
    column->addStretch();

    auto* scroll = m_scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("snippetEditorScroll"));
    scroll->setWidget(form);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The form has a fixed width, so there is nothing to scroll sideways. The scroll area's
    // minimum width matches the form's width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumWidth(contentWidth);
    setField(scroll);

    // The messages follow the input once shown; the switch shows the order field at once.
    connect(m_title, &QLineEdit::textChanged, this, &SnippetEditorDialog::refresh);
    connect(m_content, &QPlainTextEdit::textChanged, this, &SnippetEditorDialog::refresh);
    connect(m_order, &QLineEdit::textChanged, this, &SnippetEditorDialog::refresh);
    connect(m_include, &QCheckBox::toggled, this, &SnippetEditorDialog::refresh);
    // The first refresh runs with validation off. It shows no messages but sets the order row's
    // visibility and the starting size.
    refresh();
    m_title->setFocus();
}

SnippetEditorDialog::~SnippetEditorDialog() = default;

SnippetEditorFields SnippetEditorDialog::fields() const
{
    // Raw text as typed; trimming and parsing happen in validation and snippetSaveOf.
    return {
        .title = m_title->text(),
        .content = m_content->toPlainText(),
        .includeOrder = m_order->text(),
        .includeInNewPrompts = m_include->isChecked(),
    };
}

void SnippetEditorDialog::refresh()
{
    // Messages appear only after a refused save has set m_showValidation.
    const SnippetEditorMessages messages = validateSnippetEditorFields(fields(), m_showValidation);
    showMessage(m_titleMessage, messages.title);
    showMessage(m_contentMessage, messages.content);
    showMessage(m_orderMessage, messages.includeOrder);
    // The order row is hidden while the box is unchecked, but its text is kept for when it is
    // checked again.
    m_orderRow->setVisible(m_include->isChecked());
    // The dialog grows and shrinks with the lines shown.
    // As tall as the fields up to a bound; they scroll beyond it.
    m_scroll->widget()->adjustSize();
    m_scroll->setMinimumHeight(std::min(m_scroll->widget()->sizeHint().height(), maxFieldsHeight));
    // Resizing the dialog to its hint lets it shrink as well as grow when messages disappear.
    adjustSize();
}

bool SnippetEditorDialog::readyToSave()
{
    // Valid fields pass without touching the messages.
    if (snippetSaveOf(fields()))
        return true;
    // Nothing resets this flag, so once a save is refused the messages keep following the input
    // for the rest of the dialog's life.
    m_showValidation = true;
    refresh();
    return false;
}

void SnippetEditorDialog::submit()
{
    // The save is derived from the current fields again. With invalid fields or an empty store,
    // nothing is stored.
    const std::optional<SnippetSave> save = snippetSaveOf(fields());
    if (save && m_store)
        m_store(*save);
}

bool SnippetEditorDialog::isSaveKey(const QKeyEvent& event) const
{
    // Plain Enter is not a save key here, so Enter alone never saves this dialog.
    return isModifiedEnter(event);
}

bool SnippetEditorDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The content field would take Control+Enter for a line of its own.
    if (watched == m_content && event->type() == QEvent::KeyPress &&
        isSaveKey(static_cast<const QKeyEvent&>(*event))) {
        save();
        return true;
    }
    // Every other event goes on to SavingDialog's own filter.
    return SavingDialog::eventFilter(watched, event);
}

SnippetEditorDialog* showSnippetEditorDialog(QWidget& context,
                                             const std::optional<Snippet>& snippet,
                                             const SnippetRepository& snippets,
                                             SavingDialog::ErrorToast showErrorToast)
{
    // No id means the repository creates a new snippet; an existing snippet's id makes it update
    // that one.
    const std::optional<QString> id = snippet ? std::optional(snippet->id) : std::nullopt;
    auto* dialog = new SnippetEditorDialog(
        snippet,
        [&snippets, id](const SnippetSave& save) {
            // The repository takes its arguments in a different order from the SnippetSave fields.
            snippets.saveSnippet(save.content, id, save.includeInNewPrompts, save.includeOrder,
                                 save.title);
        },
        std::move(showErrorToast), context.window());
    // The dialog deletes itself once closed, so the returned pointer is only usable while it is
    // open. open() shows it window-modal and returns at once.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace vellora
