/*
 * Turns a saved prompt, its text plus attachments, into a copy plan for one paste target: the text
 * to paste, a fallback text for when a bundle paste fails, and the image and file paths that go
 * along with it. The command-line copy sorts each attachment by its resolved MIME type or file
 * ending into images, inline text or other files. Text attachments are read at once and written
 * into the text as fenced blocks, and the images and files are named in a note. The web copy
 * passes paths only, and the text-only copy appends the attachment names. The catalog maps each
 * target to its copy and falls back to the Codex CLI copy.
 */
#include "infrastructure/clipboard/prompt_clipboard_copies.h"

#include "infrastructure/media/attachment_path_gateway.h"

#include <QFile>
#include <QMimeDatabase>

#include <algorithm>
#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Compared against the lowercased file name, so "Photo.JPG" counts as an image.
const std::array<QString, 8>& clipboardImageEndings()
{
    static const std::array<QString, 8> endings{u".png"_s,  u".jpg"_s, u".jpeg"_s, u".gif"_s,
                                                u".webp"_s, u".bmp"_s, u".heic"_s, u".heif"_s};
    return endings;
}

// Each pair maps a lowercase file ending to a fence language; languageHintForFilename returns the
// language of the first pair, in this order, whose ending ends the lowercased name.
const std::vector<std::pair<QString, QString>>& clipboardLanguageTable()
{
    static const std::vector<std::pair<QString, QString>> table{
        {u".c"_s, u"c"_s},
        {u".cc"_s, u"cpp"_s},
        {u".cpp"_s, u"cpp"_s},
        {u".css"_s, u"css"_s},
        {u".csv"_s, u"csv"_s},
        {u".dart"_s, u"dart"_s},
        {u".go"_s, u"go"_s},
        {u".h"_s, u"c"_s},
        {u".hpp"_s, u"cpp"_s},
        {u".html"_s, u"html"_s},
        {u".java"_s, u"java"_s},
        {u".js"_s, u"javascript"_s},
        {u".json"_s, u"json"_s},
        {u".kt"_s, u"kotlin"_s},
        {u".log"_s, u"text"_s},
        {u".md"_s, u"markdown"_s},
        {u".markdown"_s, u"markdown"_s},
        {u".mjs"_s, u"javascript"_s},
        {u".py"_s, u"python"_s},
        {u".rb"_s, u"ruby"_s},
        {u".rs"_s, u"rust"_s},
        {u".scss"_s, u"scss"_s},
        {u".sh"_s, u"bash"_s},
        {u".sql"_s, u"sql"_s},
        {u".svg"_s, u"xml"_s},
        {u".swift"_s, u"swift"_s},
        {u".toml"_s, u"toml"_s},
        {u".ts"_s, u"typescript"_s},
        {u".tsx"_s, u"tsx"_s},
        {u".txt"_s, u"text"_s},
        {u".xml"_s, u"xml"_s},
        {u".yaml"_s, u"yaml"_s},
        {u".yml"_s, u"yaml"_s},
        {u".zsh"_s, u"bash"_s},
    };
    return table;
}

bool hasImageEnding(const QString& fileName)
{
    const QString lower = fileName.toLower();
    return std::any_of(clipboardImageEndings().begin(), clipboardImageEndings().end(),
                       [&](const QString& ending) { return lower.endsWith(ending); });
}

bool hasLanguageEnding(const QString& fileName)
{
    const QString lower = fileName.toLower();
    return std::any_of(clipboardLanguageTable().begin(), clipboardLanguageTable().end(),
                       [&](const auto& entry) { return lower.endsWith(entry.first); });
}

// Judges by the name's ending only, never the file's content; gives an empty string when no type
// is known or only the default type matches.
QString mimeTypeByExtension(const QString& name)
{
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() ? type.name() : QString();
}

// The stored type wins, then the local path's ending, then the original file name, so a stored
// path without an ending but an original name "notes.md" still gets a type from the name.
QString resolvedMimeType(const SavedDialogAttachment& attachment,
                         const std::optional<QString>& localPath)
{
    if (attachment.mimeType)
        return *attachment.mimeType;
    if (localPath)
        if (QString type = mimeTypeByExtension(*localPath); !type.isEmpty())
            return type;
    return mimeTypeByExtension(attachment.originalFilename);
}

// Any "text/" type counts, plus the listed structured application types, which are matched
// exactly.
bool isTextMimeType(const QString& mimeType)
{
    static const QStringList exact{u"application/json"_s, u"application/ld+json"_s,
                                   u"application/sql"_s,  u"application/xml"_s,
                                   u"application/x-sh"_s, u"application/x-yaml"_s};
    return mimeType.startsWith(u"text/") || exact.contains(mimeType);
}

// Only the end is trimmed; leading indentation in a prompt or file stays.
QString withoutTrailingWhiteSpace(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

// For "a``b```" the runs are 2 and 3, so this gives 3.
qsizetype longestBacktickRun(const QString& text)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c == u'`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

struct InlineTextAttachment
{
    QString fileName;
    QString language;
    QString content;
};

// externalNames and externalPaths grow together, one entry per image or other file, so index i of
// both names the same attachment; inline text attachments appear in neither.
struct PreparedBundle
{
    QStringList imagePaths;
    QStringList filePaths;
    QStringList externalNames;
    QStringList externalPaths;
    std::vector<InlineTextAttachment> inlineAttachments;
};

// Throws rather than skipping, so one missing or unreadable text attachment fails the whole plan;
// the bytes are decoded as UTF-8.
QString readAttachmentText(const std::optional<QString>& localPath, const QString& fileName)
{
    if (!localPath)
        throw ClipboardAttachmentReadError("The text attachment " + fileName.toStdString() +
                                           " could not be found.");
    QFile file(*localPath);
    if (!file.open(QIODevice::ReadOnly))
        throw ClipboardAttachmentReadError("The text attachment " + fileName.toStdString() +
                                           " could not be read.");
    return QString::fromUtf8(file.readAll());
}

PreparedBundle prepareCommandLineBundle(const SavedDialogSnapshot& snapshot,
                                        const AppStorageLayout& layout)
{
    PreparedBundle bundle;
    for (const SavedDialogAttachment& attachment : snapshot.attachments) {
        const std::optional<QString> localPath =
            resolveReadableAttachmentPath(layout, attachment.storagePath);
        const QString mimeType = resolvedMimeType(attachment, localPath);
        const QString& name = attachment.originalFilename;
        // The image test comes first, so an attachment whose type or ending marks it as an image
        // goes to imagePaths even if its ending is also in the language table.
        if (mimeType.startsWith(u"image/") || hasImageEnding(name)) {
            // A file that is not in the library cannot be handed over; it counts as not copied.
            if (!localPath)
                continue;
            bundle.imagePaths.append(*localPath);
        } else if (isTextMimeType(mimeType) || hasLanguageEnding(name)) {
            // The continue keeps inline attachments out of the external note, since their content
            // is already in the text; a missing local path throws here instead of being skipped.
            bundle.inlineAttachments.push_back(
                {name, CodexCliClipboardCopy::languageHintForFilename(name),
                 readAttachmentText(localPath, name)});
            continue;
        } else {
            if (!localPath)
                continue;
            bundle.filePaths.append(*localPath);
        }
        // Reached only with a local path, as both branches above skip when there is none.
        bundle.externalNames.append(name);
        bundle.externalPaths.append(*localPath);
    }
    return bundle;
}

// copiedExternalItems only picks the note's wording: true for the text that travels with the
// images and files, false for the plain-text fallback that goes without them.
QString commandLineTextPayload(const QString& promptText, const PreparedBundle& bundle,
                               bool copiedExternalItems, bool includeAttachmentFilePaths)
{
    QString buffer;
    if (!promptText.isEmpty())
        buffer += withoutTrailingWhiteSpace(promptText);
    if (!bundle.externalNames.isEmpty()) {
        if (!buffer.isEmpty())
            buffer += u"\n\n"_s;
        buffer += copiedExternalItems
                      ? u"Attachments included in this paste as separate images/files"_s
                      : u"Attachments that could not be copied as images/files on this platform"_s;
        buffer += u": "_s + bundle.externalNames.join(u", "_s) + u'.';
        if (includeAttachmentFilePaths && !bundle.externalPaths.isEmpty())
            buffer += u"\nAttachment file paths: "_s + bundle.externalPaths.join(u", "_s) + u'.';
    }
    for (const InlineTextAttachment& attachment : bundle.inlineAttachments) {
        if (!buffer.isEmpty())
            buffer += u"\n\n"_s;
        const QString content = withoutTrailingWhiteSpace(attachment.content);
        // Longer than any backtick run inside, so a ``` line in the file cannot close it.
        const QString fence(std::max<qsizetype>(3, longestBacktickRun(content) + 1), u'`');
        buffer += u"Text attachment: "_s + attachment.fileName + u'\n';
        buffer += fence + (attachment.language.isEmpty() ? u"text"_s : attachment.language) + u'\n';
        buffer += content;
        // Tested on the untrimmed content, so an empty file puts the closing fence right after the
        // language line.
        if (!attachment.content.isEmpty())
            buffer += u'\n';
        buffer += fence;
    }
    return buffer;
}

} // namespace

CodexCliClipboardCopy::CodexCliClipboardCopy(AppStorageLayout layout)
    : m_layout(std::move(layout))
{}

// A name matching no ending, or with no ending, gets "text".
QString CodexCliClipboardCopy::languageHintForFilename(const QString& fileName)
{
    const QString lower = fileName.toLower();
    for (const auto& [ending, language] : clipboardLanguageTable())
        if (lower.endsWith(ending))
            return language;
    return u"text"_s;
}

// Both texts come from one prepared bundle, so each text attachment is read once. attachmentCount
// counts every attachment, including those skipped for having no local path.
PromptClipboardCopyPlan CodexCliClipboardCopy::buildPlan(const SavedDialogSnapshot& snapshot) const
{
    const PreparedBundle bundle = prepareCommandLineBundle(snapshot, m_layout);
    return PromptClipboardCopyPlan{
        .text = commandLineTextPayload(snapshot.text, bundle, true, includeAttachmentFilePaths()),
        .fallbackText =
            commandLineTextPayload(snapshot.text, bundle, false, includeAttachmentFilePaths()),
        .imagePaths = bundle.imagePaths,
        .filePaths = bundle.filePaths,
        .attachmentCount = static_cast<int>(snapshot.attachments.size()),
        .inlineAttachmentCount = static_cast<int>(bundle.inlineAttachments.size()),
    };
}

CodexWebClipboardCopy::CodexWebClipboardCopy(AppStorageLayout layout)
    : m_layout(std::move(layout))
{}

// The text stays as written, attachments without a local path are dropped without a note, and
// nothing is read; only the stored MIME type, trimmed and lowercased, or the name's ending decides
// image versus file.
PromptClipboardCopyPlan CodexWebClipboardCopy::buildPlan(const SavedDialogSnapshot& snapshot) const
{
    PromptClipboardCopyPlan plan;
    plan.text = snapshot.text;
    plan.fallbackText = snapshot.text;
    plan.attachmentCount = static_cast<int>(snapshot.attachments.size());
    for (const SavedDialogAttachment& attachment : snapshot.attachments) {
        const auto localPath = resolveReadableAttachmentPath(m_layout, attachment.storagePath);
        if (!localPath)
            continue;
        const QString mimeType = attachment.mimeType.value_or(QString()).trimmed().toLower();
        if (mimeType.startsWith(u"image/") || hasImageEnding(attachment.originalFilename))
            plan.imagePaths.append(*localPath);
        else
            plan.filePaths.append(*localPath);
    }
    return plan;
}

// No paths are handed over; the attachment names are appended to the text instead, labelled with
// this copy's target.
PromptClipboardCopyPlan
TextOnlyPromptClipboardCopy::buildPlan(const SavedDialogSnapshot& snapshot) const
{
    QString text = snapshot.text;
    if (!snapshot.attachments.isEmpty()) {
        QStringList names;
        for (const SavedDialogAttachment& attachment : snapshot.attachments)
            names.append(attachment.originalFilename);
        const QString note =
            u"Attachments not copied for "_s + label(target()) + u": "_s + names.join(u", "_s);
        // For text "  " with one attachment "a.png", the result is the note alone, with no blank
        // lines before it.
        text = snapshot.text.trimmed().isEmpty() ? note : snapshot.text + u"\n\n"_s + note;
    }
    PromptClipboardCopyPlan plan;
    plan.text = text;
    plan.fallbackText = text;
    plan.attachmentCount = static_cast<int>(snapshot.attachments.size());
    return plan;
}

// The catalog keeps the last copy it is given for a target, so putting a second copy for the same
// target after this one replaces it.
std::vector<std::unique_ptr<PromptClipboardCopy>>
buildDefaultPromptClipboardCopies(const AppStorageLayout& layout)
{
    std::vector<std::unique_ptr<PromptClipboardCopy>> copies;
    copies.push_back(std::make_unique<CodexCliClipboardCopy>(layout));
    copies.push_back(std::make_unique<CodexWebClipboardCopy>(layout));
    copies.push_back(std::make_unique<ChatGptWebClipboardCopy>());
    copies.push_back(std::make_unique<ClaudeCodeCliClipboardCopy>(layout));
    copies.push_back(std::make_unique<ClaudeCodeWebClipboardCopy>());
    copies.push_back(std::make_unique<ClaudeWebClipboardCopy>());
    return copies;
}

// m_byTarget holds plain pointers into m_copies, which this catalog owns, so they stay valid as
// long as the catalog does. A Codex CLI copy is required because forTarget falls back to it.
PromptClipboardCopyCatalog::PromptClipboardCopyCatalog(
    std::vector<std::unique_ptr<PromptClipboardCopy>> copies)
    : m_copies(std::move(copies))
{
    for (const auto& copy : m_copies)
        m_byTarget[copy->target()] = copy.get();
    if (!m_byTarget.contains(PromptTarget::codexCli))
        throw std::invalid_argument("the clipboard copies need one for Codex CLI");
}

// A target without its own copy gets the Codex CLI copy, and at() cannot fail here because the
// constructor checked that entry.
const PromptClipboardCopy& PromptClipboardCopyCatalog::forTarget(PromptTarget target) const
{
    const auto found = m_byTarget.find(target);
    return found != m_byTarget.end() ? *found->second : *m_byTarget.at(PromptTarget::codexCli);
}

} // namespace vellora
