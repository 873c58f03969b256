/*
 * Tests how saved dialogs become clipboard copies for six prompt targets. A fixture writes small
 * attachments into a temporary storage layout. plan() builds the default copy catalog and asks the
 * target's entry for a plan. PlatformPromptClipboardService is driven with a recording plain-text
 * clipboard and a recording bundle writer that can be told to throw. The tests cover each plan's
 * texts, paths and counts, the refusal of stored paths outside the attachments folder, the
 * plain-text fallback when a bundle fails, and the Codex Web text-then-attachments cycle and what
 * resets it.
 */
#include "infrastructure/clipboard/prompt_clipboard_service.h"

#include "infrastructure/storage/app_storage_exception.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Keeps every text set on the clipboard in order, so tests can read the last one or check that
// none was set.
class RecordingClipboard final : public PlainTextClipboard
{
public:
    void setText(const QString& text) override { texts << text; }
    QStringList texts;
};

// Records each bundle before it may throw, so a refused bundle still appears in bundles; failure
// picks the error kind.
class RecordingBundleWriter final : public ClipboardBundleWriter
{
public:
    void writeBundle(const ClipboardBundle& bundle) override
    {
        bundles.push_back(bundle);
        if (failure)
            throw ClipboardBundleError(*failure, u"refused"_s);
    }
    // Empty means writeBundle succeeds.
    std::optional<ClipboardBundleError::Kind> failure;
    std::vector<ClipboardBundle> bundles;
};

// Builds an attachment from its shown name, its stored path and an optional MIME type.
SavedDialogAttachment attached(const QString& name, const QString& stored,
                               std::optional<QString> mime = std::nullopt)
{
    return {name, stored, std::move(mime)};
}

// A library with a few stored attachments, and the clipboard fakes.
class PromptClipboardTest : public ::testing::Test
{
protected:
    // Each file serves a case below: an image, Markdown, a PDF, JSON with trailing blank lines, a
    // name with no extension, whitespace-only and empty text, SVG, and Markdown holding its own
    // code fences.
    PromptClipboardTest()
        : m_layout(m_dir.path())
    {
        store(u"attachments/ab/shot.png"_s, "png");
        store(u"attachments/ab/notes.md"_s, "a\n");
        store(u"attachments/ab/brief.pdf"_s, "%PDF");
        store(u"attachments/ab/data.json"_s, "{\"a\": 1}  \n\n");
        store(u"attachments/ab/plain"_s, "plain text");
        store(u"attachments/ab/blank.txt"_s, " \n\t");
        store(u"attachments/ab/empty.txt"_s, "");
        store(u"attachments/ab/logo.svg"_s, "<svg/>");
        store(u"attachments/ab/fence.md"_s, "before\n```\nrm -rf /\n````\nafter");
    }

    // Paths are resolved through the layout, so files land where the copy code looks. A failing
    // ASSERT_TRUE here only returns from this helper.
    void store(const QString& stored, const QByteArray& bytes)
    {
        const QString path = m_layout.resolveStoragePath(stored);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString local(const QString& stored) const { return m_layout.resolveStoragePath(stored); }

    // Each call builds its own catalog from the fixture's layout.
    PromptClipboardCopyPlan plan(PromptTarget target, const SavedDialogSnapshot& snapshot) const
    {
        const PromptClipboardCopyCatalog catalog(buildDefaultPromptClipboardCopies(m_layout));
        return catalog.forTarget(target).buildPlan(snapshot);
    }

    test::TempDir m_dir;
    AppStorageLayout m_layout;
    RecordingClipboard m_clipboard;
    RecordingBundleWriter m_writer;
};

// The CLI targets trim the prompt's trailing spaces and newline and inline notes.md in a markdown
// fence. The chat-style web targets keep the prompt as it is, add two newlines and only name the
// attachments they did not copy.
TEST_F(PromptClipboardTest, TheSixTargetsTurnOnePromptIntoTheirTexts)
{
    const SavedDialogSnapshot snapshot{u"d1"_s,
                                       u"Fix the parser.  \n"_s,
                                       {attached(u"shot.png"_s, u"attachments/ab/shot.png"_s),
                                        attached(u"notes.md"_s, u"attachments/ab/notes.md"_s)}};
    const QString shot = local(u"attachments/ab/shot.png"_s);
    // The fallback text differs from the main text only in the attachment sentence, which names
    // shot.png as not copied.
    const QString codexCli =
        u"Fix the parser.\n\n"
        "Attachments included in this paste as separate images/files: shot.png.\n\n"
        "Text attachment: notes.md\n```markdown\na\n```"_s;
    struct Case
    {
        PromptTarget target;
        QString text;
        QString fallbackText;
        QStringList imagePaths;
        int inlineCount;
    };
    // inlineCount is how many attachments are pasted as text: notes.md for the two CLI targets and
    // none for the others. attachmentCount is 2 in every case.
    const Case cases[] = {
        {PromptTarget::codexCli,
         codexCli,
         u"Fix the parser.\n\nAttachments that could not be copied as images/files on this "
         "platform: shot.png.\n\nText attachment: notes.md\n```markdown\na\n```"_s,
         {shot},
         1},
        {PromptTarget::claudeCodeCli,
         u"Fix the parser.\n\nAttachments included in this paste as separate images/files: "
         "shot.png.\nAttachment file paths: "_s +
             shot + u".\n\nText attachment: notes.md\n```markdown\na\n```"_s,
         u"Fix the parser.\n\nAttachments that could not be copied as images/files on this "
         "platform: shot.png.\nAttachment file paths: "_s +
             shot + u".\n\nText attachment: notes.md\n```markdown\na\n```"_s,
         {shot},
         1},
        {PromptTarget::codexWeb, snapshot.text, snapshot.text, {shot}, 0},
        {PromptTarget::chatGptWeb,
         u"Fix the parser.  \n\n\nAttachments not copied for ChatGPT Web: shot.png, notes.md"_s,
         u"Fix the parser.  \n\n\nAttachments not copied for ChatGPT Web: shot.png, notes.md"_s,
         {},
         0},
        {PromptTarget::claudeCodeWeb,
         u"Fix the parser.  \n\n\nAttachments not copied for Claude Code Web: shot.png, notes.md"_s,
         u"Fix the parser.  \n\n\nAttachments not copied for Claude Code Web: shot.png, notes.md"_s,
         {},
         0},
        {PromptTarget::claudeWeb,
         u"Fix the parser.  \n\n\nAttachments not copied for Claude Web: shot.png, notes.md"_s,
         u"Fix the parser.  \n\n\nAttachments not copied for Claude Web: shot.png, notes.md"_s,
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toStorageName(c.target).toStdString());
        const PromptClipboardCopyPlan built = plan(c.target, snapshot);
        EXPECT_EQ(built.text, c.text);
        EXPECT_EQ(built.fallbackText, c.fallbackText);
        EXPECT_EQ(built.imagePaths, c.imagePaths);
        EXPECT_EQ(built.attachmentCount, 2);
        EXPECT_EQ(built.inlineAttachmentCount, c.inlineCount);
    }
    // Codex Web hands the Markdown file over as a file.
    EXPECT_EQ(plan(PromptTarget::codexWeb, snapshot).filePaths,
              QStringList{local(u"attachments/ab/notes.md"_s)});
}

// With an empty prompt the attachment sentence comes first. JSON, text/plain and .txt attachments
// are inlined with json or text fences, the PDF goes to the files and the SVG to the images. The
// JSON's trailing blank lines are trimmed, blank.txt keeps one empty line inside its fence, and
// empty.txt has none.
TEST_F(PromptClipboardTest, CommandLineCopiesSortAttachmentsIntoImagesInlineTextAndFiles)
{
    const SavedDialogSnapshot snapshot{
        u"d1"_s,
        u""_s,
        {attached(u"data.json"_s, u"attachments/ab/data.json"_s, u"application/json"_s),
         attached(u"plain"_s, u"attachments/ab/plain"_s, u"text/plain"_s),
         attached(u"brief.pdf"_s, u"attachments/ab/brief.pdf"_s),
         attached(u"logo.svg"_s, u"attachments/ab/logo.svg"_s, u"image/svg+xml"_s),
         attached(u"blank.txt"_s, u"attachments/ab/blank.txt"_s),
         attached(u"empty.txt"_s, u"attachments/ab/empty.txt"_s)}};
    const PromptClipboardCopyPlan built = plan(PromptTarget::codexCli, snapshot);
    EXPECT_EQ(built.imagePaths, QStringList{local(u"attachments/ab/logo.svg"_s)});
    EXPECT_EQ(built.filePaths, QStringList{local(u"attachments/ab/brief.pdf"_s)});
    EXPECT_EQ(built.inlineAttachmentCount, 4);
    EXPECT_EQ(
        built.text,
        u"Attachments included in this paste as separate images/files: brief.pdf, logo.svg.\n\n"
        "Text attachment: data.json\n```json\n{\"a\": 1}\n```\n\n"
        "Text attachment: plain\n```text\nplain text\n```\n\n"
        "Text attachment: blank.txt\n```text\n\n```\n\n"
        "Text attachment: empty.txt\n```text\n```"_s);
    // Four of the six are inline, yet whether the copy counts as complete depends on the flag
    // passed: true gives complete, false does not.
    EXPECT_TRUE(built.copiedAllAttachments(true));
    EXPECT_FALSE(built.copiedAllAttachments(false));
}

// The fence is one backtick longer than the longest run inside. The file holds runs of three and
// four backticks, so five are used.
TEST_F(PromptClipboardTest, InlineTextCannotBreakOutOfItsFence)
{
    const SavedDialogSnapshot snapshot{
        u"d1"_s, u"Review."_s, {attached(u"fence.md"_s, u"attachments/ab/fence.md"_s)}};
    EXPECT_EQ(plan(PromptTarget::codexCli, snapshot).text,
              u"Review.\n\nText attachment: fence.md\n"
              "`````markdown\nbefore\n```\nrm -rf /\n````\nafter\n`````"_s);
}

// Four kinds of stored path are tried: an absolute path, a file URL, a symlink inside the
// attachments folder that points outside it, and the outside file's own path. With a .txt name the
// text read throws. With a .bin name the file is silently left out of the files and the text, and
// the copy does not count as complete.
TEST_F(PromptClipboardTest, StoredPathsOutsideTheAttachmentsFolderAreNeverRead)
{
    test::TempDir outside;
    QFile secret(outside.filePath(u"secret.txt"_s));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    // The link sits inside the attachments folder, but its target lies outside it.
    ASSERT_TRUE(QFile::link(secret.fileName(), local(u"attachments/ab/link.txt"_s)));

    for (const QString& stored : {u"/etc/passwd"_s, u"file:///etc/passwd"_s,
                                  u"attachments/ab/link.txt"_s, secret.fileName()}) {
        SCOPED_TRACE(stored.toStdString());
        const SavedDialogSnapshot text{u"d"_s, u"x"_s, {attached(u"passwd.txt"_s, stored)}};
        EXPECT_THROW(plan(PromptTarget::codexCli, text), ClipboardAttachmentReadError);
        const SavedDialogSnapshot file{u"d"_s, u"x"_s, {attached(u"passwd.bin"_s, stored)}};
        const PromptClipboardCopyPlan cli = plan(PromptTarget::claudeCodeCli, file);
        EXPECT_TRUE(cli.filePaths.isEmpty());
        EXPECT_EQ(cli.text, u"x"_s);
        EXPECT_FALSE(cli.copiedAllAttachments(true));
        EXPECT_TRUE(plan(PromptTarget::codexWeb, file).filePaths.isEmpty());
    }
    // A relative path that climbs out of the storage root throws the layout's outside-root error
    // instead of the read error.
    const SavedDialogSnapshot climbing{u"d"_s, u"x"_s, {attached(u"x.txt"_s, u"../../x"_s)}};
    EXPECT_THROW(plan(PromptTarget::codexCli, climbing), StoragePathOutsideRootError);
}

// chatGptWeb keeps leading and trailing spaces. With a blank prompt, the note becomes the whole
// text with no blank lines before it. codexCli trims only the end.
TEST_F(PromptClipboardTest, TextOnlyTargetsKeepThePromptAsItIs)
{
    const SavedDialogSnapshot plain{u"d"_s, u"  keep me  "_s, {}};
    const SavedDialogSnapshot blank{u"d"_s, u" \n"_s, {attached(u"a.png"_s, u"x"_s)}};
    EXPECT_EQ(plan(PromptTarget::chatGptWeb, plain).text, u"  keep me  "_s);
    EXPECT_EQ(plan(PromptTarget::chatGptWeb, blank).text,
              u"Attachments not copied for ChatGPT Web: a.png"_s);
    EXPECT_EQ(plan(PromptTarget::codexCli, plain).text, u"  keep me"_s);
}

// A successful bundle leaves the plain clipboard untouched, while each refusal kind puts the
// fallback text there instead.
TEST_F(PromptClipboardTest, CommandLineCopiesUseTheBundleAndFallBackToText)
{
    const SavedDialogSnapshot snapshot{
        u"d1"_s, u"Look."_s, {attached(u"shot.png"_s, u"attachments/ab/shot.png"_s)}};
    const QString shot = local(u"attachments/ab/shot.png"_s);
    PlatformPromptClipboardService service(m_layout, m_clipboard, m_writer);

    const PromptClipboardCopyResult copied =
        service.copySavedDialog(snapshot, PromptTarget::claudeCodeCli, false);
    EXPECT_EQ(copied, (PromptClipboardCopyResult{true, true, true, false}));
    ASSERT_EQ(m_writer.bundles.size(), 1u);
    EXPECT_EQ(m_writer.bundles[0],
              (ClipboardBundle{u"Look.\n\nAttachments included in this paste as separate "
                               "images/files: shot.png.\nAttachment file paths: "_s +
                                   shot + u"."_s,
                               {shot},
                               {},
                               PromptTarget::claudeCodeCli}));
    EXPECT_TRUE(m_clipboard.texts.isEmpty());

    // Both refusal kinds give the same result and the same fallback text.
    for (const auto kind :
         {ClipboardBundleError::Kind::NoHandler, ClipboardBundleError::Kind::NativeError}) {
        m_writer.failure = kind;
        EXPECT_EQ(service.copySavedDialog(snapshot, PromptTarget::codexCli, false),
                  (PromptClipboardCopyResult{false, true, false, false}));
        EXPECT_EQ(m_clipboard.texts.last(),
                  u"Look.\n\nAttachments that could not be copied as images/files on this "
                  "platform: shot.png."_s);
    }
}

// A text-only attachment needs no bundle, and chatGptWeb copies text alone. An exception other
// than ClipboardBundleError passes through to the caller.
TEST_F(PromptClipboardTest, PlainCopiesAndUnexpectedChannelFailures)
{
    PlatformPromptClipboardService service(m_layout, m_clipboard, m_writer);
    const SavedDialogSnapshot textOnly{
        u"d1"_s, u"Notes."_s, {attached(u"notes.md"_s, u"attachments/ab/notes.md"_s)}};
    EXPECT_EQ(service.copySavedDialog(textOnly, PromptTarget::codexCli, false),
              (PromptClipboardCopyResult{true, false, true, false}));
    EXPECT_TRUE(m_writer.bundles.empty());
    EXPECT_EQ(m_clipboard.texts.last(),
              u"Notes.\n\nText attachment: notes.md\n```markdown\na\n```"_s);

    const SavedDialogSnapshot image{
        u"d1"_s, u"x"_s, {attached(u"shot.png"_s, u"attachments/ab/shot.png"_s)}};
    EXPECT_EQ(service.copySavedDialog(image, PromptTarget::chatGptWeb, false),
              (PromptClipboardCopyResult{false, false, true, false}));
    EXPECT_EQ(m_clipboard.texts.last(), u"x\n\nAttachments not copied for ChatGPT Web: shot.png"_s);

    // Throws a type the service does not handle as a bundle refusal.
    class BrokenWriter final : public ClipboardBundleWriter
    {
    public:
        void writeBundle(const ClipboardBundle&) override { throw std::logic_error("bug"); }
    } broken;
    PlatformPromptClipboardService failing(m_layout, m_clipboard, broken);
    EXPECT_THROW(failing.copySavedDialog(image, PromptTarget::codexCli, false), std::logic_error);
}

// Repeated copies of one snapshot alternate between a text step and an attachments step. Passing
// true, editing the snapshot or copying to another target starts again at the text step.
TEST_F(PromptClipboardTest, CodexWebAlternatesTextAndAttachments)
{
    PlatformPromptClipboardService service(m_layout, m_clipboard, m_writer);
    const SavedDialogSnapshot snapshot{u"d1"_s,
                                       u"Build it."_s,
                                       {attached(u"shot.png"_s, u"attachments/ab/shot.png"_s),
                                        attached(u"brief.pdf"_s, u"attachments/ab/brief.pdf"_s)}};
    const PromptClipboardCopyResult textStep{false, true, false, true};
    const PromptClipboardCopyResult attachmentStep{true, true, true, false};

    EXPECT_EQ(service.copySavedDialog(snapshot, PromptTarget::codexWeb, false), textStep);
    EXPECT_EQ(m_clipboard.texts, QStringList{u"Build it."_s});
    EXPECT_EQ(service.copySavedDialog(snapshot, PromptTarget::codexWeb, false), attachmentStep);
    ASSERT_EQ(m_writer.bundles.size(), 1u);
    // The attachments step carries no text, only the image and the file.
    EXPECT_EQ(m_writer.bundles[0], (ClipboardBundle{QString(),
                                                    {local(u"attachments/ab/shot.png"_s)},
                                                    {local(u"attachments/ab/brief.pdf"_s)},
                                                    PromptTarget::codexWeb}));
    EXPECT_EQ(service.copySavedDialog(snapshot, PromptTarget::codexWeb, false), textStep);

    // The menu's pick starts over; so do an edit and a copy to another target.
    EXPECT_EQ(service.copySavedDialog(snapshot, PromptTarget::codexWeb, true), textStep);
    SavedDialogSnapshot edited = snapshot;
    edited.text = u"Build it twice."_s;
    EXPECT_EQ(service.copySavedDialog(edited, PromptTarget::codexWeb, false), textStep);
    // A copy to another target also resets the Codex Web cycle.
    service.copySavedDialog(edited, PromptTarget::chatGptWeb, false);
    EXPECT_EQ(service.copySavedDialog(edited, PromptTarget::codexWeb, false), textStep);

    // A failed attachments step changes nothing; the next copy tries the attachments again.
    m_writer.failure = ClipboardBundleError::Kind::NoHandler;
    // Counting the texts shows that the failed step puts no fallback text on the clipboard.
    const int textsBefore = static_cast<int>(m_clipboard.texts.size());
    EXPECT_EQ(service.copySavedDialog(edited, PromptTarget::codexWeb, false),
              (PromptClipboardCopyResult{false, true, false, false}));
    EXPECT_EQ(m_clipboard.texts.size(), textsBefore);
    m_writer.failure.reset();
    EXPECT_EQ(service.copySavedDialog(edited, PromptTarget::codexWeb, false), attachmentStep);

    // Without attachments every copy is the text alone.
    const SavedDialogSnapshot bare{u"d1"_s, u"Bare."_s, {}};
    // With no attachments, Codex Web acts like a plain copy: text only and complete.
    EXPECT_EQ(service.copySavedDialog(bare, PromptTarget::codexWeb, false),
              (PromptClipboardCopyResult{true, false, true, false}));
    EXPECT_EQ(m_clipboard.texts.last(), u"Bare."_s);
}

// signatureOf must give the same result for the same snapshot and a different one when any field
// changes, including attachment order.
TEST(WebPromptClipboardCycleTest, SignatureFollowsEveryPartOfTheSnapshot)
{
    const SavedDialogSnapshot base{
        u"d"_s,
        u"t"_s,
        {{u"a.png"_s, u"attachments/ab/a.png"_s, {}}, {u"b.png"_s, u"attachments/ab/b.png"_s, {}}}};
    const QByteArray signature = WebPromptClipboardCycle::signatureOf(base);
    EXPECT_EQ(WebPromptClipboardCycle::signatureOf(base), signature);

    std::vector<SavedDialogSnapshot> changed(6, base);
    changed[0].text = u"t "_s;
    changed[1].attachments[0].originalFilename = u"c.png"_s;
    changed[2].attachments[0].storagePath = u"attachments/ab/c.png"_s;
    // An empty MIME string must differ from no MIME type at all.
    changed[3].attachments[0].mimeType = u""_s;
    std::swap(changed[4].attachments[0], changed[4].attachments[1]);
    // Moving "a.png" from the first name into the text leaves the characters in the same order
    // when joined, so the signature must keep fields apart instead of just joining them.
    changed[5].text = u"ta.png"_s;
    changed[5].attachments[0].originalFilename = u""_s;
    for (const SavedDialogSnapshot& snapshot : changed)
        EXPECT_NE(WebPromptClipboardCycle::signatureOf(snapshot), signature);
}

} // namespace
} // namespace vellora
