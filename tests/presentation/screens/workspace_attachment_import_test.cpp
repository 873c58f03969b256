/*
 * Tests how files reach a prompt as attachments: through the system file picker, through the photo
 * shortcut, and through drags dropped on the workspace pane. A fake picker keeps the picker's
 * callback until a test answers it. The fixture puts that fake and a real AttachmentImportActivity
 * into the pane's services, records each toast with the widget that had focus at that moment, and
 * logs the activity's pending count for one watched prompt on every change. Imports finish
 * asynchronously, so tests wait in `finishImports` or `awaitToast` until the activity or the toast
 * list shows the result. A drag simulator sends enter, move, leave and drop events straight to a
 * widget, and the function that turns a picked file into an import source is tested on its own.
 */
#include "presentation/screens/workspace_pane/workspace_pane.h"
#include "presentation/screens/workspace_pane_fixture.h"

#include "application/services/editor_test_support.h"
#include "application/services/manual_search_runner.h"
#include "application/services/workspace_quick_search_service.h"
#include "application/services/workspace_search_service.h"
#include "infrastructure/clipboard/prompt_clipboard_service.h"
#include "infrastructure/media/attachment_import_activity.h"
#include "infrastructure/navigation/external_url_opener.h"
#include "presentation/screens/workspace_pane/attachment_file_picker.h"
#include "presentation/screens/workspace_pane/composer_panel.h"
#include "presentation/screens/workspace_pane/desktop_attachment_drop_target.h"
#include "presentation/screens/workspace_pane/dialog_card.h"
#include "presentation/screens/workspace_pane/dialog_timeline_view.h"
#include "presentation/screens/workspace_pane/workspace_attachment_import.h"
#include "presentation/screens/workspace_pane/workspace_pane_controller.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/widgets/composer_text_editor.h"

#include "support/future_wait.h"

#include <QApplication>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Opens nothing: keeps the answer callback until the test answers, or fails on request.
class FakeFilePicker final : public AttachmentFilePicker
{
public:
    // Counts every opening; when told to fail it throws before it keeps the callback, so no answer
    // can follow.
    void pickFiles(QWidget*, Done done) override
    {
        ++opened;
        if (failOpening)
            throw AttachmentPickerUnavailableError("no portal");
        pending = std::move(done);
    }

    // Clears the kept callback before calling it, so a second answer fails the ASSERT instead of
    // calling twice; an empty list is how a test cancels.
    void answer(const QList<PickedAttachmentFile>& files)
    {
        ASSERT_TRUE(pending);
        std::exchange(pending, nullptr)(files);
    }

    int opened = 0;
    bool failOpening = false;
    Done pending;
};

// A toast with its tone; the defaulted equality lets a whole list of toasts be compared in one
// check.
struct Toast
{
    QString message;
    PromptCopyToastTone tone;
    bool operator==(const Toast&) const = default;
};

class WorkspaceAttachmentImportTest : public test::WorkspacePaneFixture
{
protected:
    // The connection exists before any pane does, so every `changed` signal appends the count for
    // `watchedId` at that moment; an empty `countsSeen` means the activity never changed.
    WorkspaceAttachmentImportTest()
    {
        QObject::connect(&activity, &AttachmentImportActivity::changed, &activity, [this] {
            countsSeen.append(activity.pendingImportCountForDialog(watchedId));
        });
    }

    // Shows the pane at 900 by 700 with this test's activity and fake picker in place of the usual
    // services.
    WorkspacePane& showPane()
    {
        return WorkspacePaneFixture::showPane({}, {900, 700},
                                              [this](WorkspacePaneServices& services) {
                                                  services.attachmentImportActivity = &activity;
                                                  services.filePicker = &picker;
                                              });
    }

    // Keeps each toast together with the widget that had focus when it appeared, so a test can
    // check that focus came back before the toast.
    void toastShown(const QString& message, PromptCopyToastTone tone) override
    {
        toasts.append({message, tone});
        focusAtLastToast = pane->focusWidget();
    }

    // A file on disk to attach.
    QString sourceFile(const QString& name, const QByteArray& content = "content")
    {
        // The file goes in the fixture's `dir`; a failed open is reported through EXPECT, and the
        // path is still returned.
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QStringList attachedNames(const QString& dialogId) const
    {
        QStringList names;
        // Each row becomes its name and source type joined by a colon, with an absent source type
        // giving an empty suffix, in the order the store lists them.
        for (const Attachment& row : attachments.listAttachments(dialogId))
            names.append(row.originalFilename + u":"_s + row.sourceType.value_or(QString()));
        return names;
    }

    QWidget* composerInput() const { return pane->composer()->editor(); }

    // Runs the event loop until the imports counted for the prompt have ended.
    void finishImports(const QString& dialogId)
    {
        // Fails the test if the loading state has not ended by the time waitUntil gives up, then
        // settles so the queued UI updates also run.
        ASSERT_TRUE(test::waitUntil([&] { return !activity.isLoadingForDialog(dialogId); }));
        settle();
    }

    // Runs the event loop until a toast was shown.
    void awaitToast()
    {
        ASSERT_TRUE(test::waitUntil([&] { return !toasts.isEmpty(); }));
        settle();
    }

    // Moves the keyboard focus within the pane's window away from the composer.
    void focusElsewhere() const
    {
        // Puts focus on the new-prompt button, found by object name, so focus later landing on the
        // composer shows that the pane moved it there.
        pane->findChild<QToolButton*>(u"workspaceNewPromptButton"_s)->setFocus();
        ASSERT_NE(pane->focusWidget(), composerInput());
    }

    AttachmentImportActivity activity;
    FakeFilePicker picker;
    QList<Toast> toasts;
    // Null until the first toast arrives.
    QWidget* focusAtLastToast = nullptr;
    // The count of `watchedId` at every change of the activity.
    QString watchedId;
    QList<int> countsSeen;
};

TEST_F(WorkspaceAttachmentImportTest, CancellingThePickerAttachesNothingAndGivesTheFocusBack)
{
    addDialog(u"d1"_s, u"c1"_s);
    editor->selectConversation(u"c1"_s, u"d1"_s);
    showPane();
    focusElsewhere();
    pane->composer()->attachButton()->click();
    ASSERT_EQ(picker.opened, 1);
    // An empty answer is how the picker reports a cancel.
    picker.answer({});
    settle();
    EXPECT_TRUE(attachments.listAttachments(u"d1"_s).empty());
    EXPECT_TRUE(toasts.isEmpty());
    // Focus ends on the composer even though it was elsewhere when the picker opened.
    EXPECT_EQ(pane->focusWidget(), composerInput());
}

TEST_F(WorkspaceAttachmentImportTest, PickedFilesGoToANeverStoredDraftOnceItIsStored)
{
    showPane();
    editor->selectConversation(u"c1"_s);
    editor->startNewDialogInSelectedConversation();
    settle();
    // The new prompt is only a draft: it is active, but it has no stored row yet.
    const QString draftId = activeId();
    ASSERT_FALSE(dialog(draftId).has_value());
    watchedId = draftId;
    pane->composer()->attachButton()->click();
    // Two files in one answer count as a single import in the activity.
    picker.answer({{.path = sourceFile(u"b.txt"_s)}, {.path = sourceFile(u"a.png"_s)}});
    finishImports(draftId);
    // After the import the draft has been stored, so its attachments have a prompt to belong to.
    EXPECT_TRUE(dialog(draftId).has_value());
    QStringList names = attachedNames(draftId);
    names.sort();
    EXPECT_EQ(names, (QStringList{u"a.png:file_picker"_s, u"b.txt:file_picker"_s}));
    // One import counted while it ran, released after it.
    EXPECT_EQ(countsSeen, (QList<int>{1, 0}));
    EXPECT_TRUE(toasts.isEmpty());
    // The badge counts them.
    EXPECT_EQ(pane->composer()->inputs().attachmentCount, 2);
}

TEST_F(WorkspaceAttachmentImportTest, PickerFailuresEndInOneErrorToast)
{
    struct Case
    {
        const char* name;
        bool failOpening;
        QList<PickedAttachmentFile> answer;
        QString message;
    };
    // In one case opening the picker throws, and in the other the picked path cannot be read; each
    // must end in exactly one error toast.
    const QList<Case> cases{
        {"the dialog cannot open", true, {}, u"Could not open the system file picker."_s},
        {"a picked file is gone",
         false,
         {{.path = u"/nowhere/gone.txt"_s}},
         u"Could not attach the selected files.\nCould not read gone.txt."_s},
    };
    addDialog(u"d1"_s, u"c1"_s);
    editor->selectConversation(u"c1"_s, u"d1"_s);
    showPane();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        picker.failOpening = c.failOpening;
        // Goes through the controller rather than the attach button.
        controller.attachFiles();
        if (!c.failOpening)
            picker.answer(c.answer);
        awaitToast();
        // Also waits for the loading state to end, so a failed import must still release its
        // count.
        finishImports(u"d1"_s);
        EXPECT_EQ(toasts, (QList<Toast>{{c.message, PromptCopyToastTone::error}}));
        EXPECT_FALSE(activity.isLoadingForDialog(u"d1"_s));
    }
}

// With no prompt selected the activity never changes, so `countsSeen` stays empty, and no toast
// appears.
TEST_F(WorkspaceAttachmentImportTest, WithoutAnOpenPromptTheImportIsNotCounted)
{
    showPane();
    controller.attachFiles();
    picker.answer({{.path = sourceFile(u"a.txt"_s)}});
    settle();
    EXPECT_TRUE(countsSeen.isEmpty());
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(WorkspaceAttachmentImportTest, ThePhotoShortcutSaysThereIsNoPhotoPickerAfterTheFocusReturns)
{
    addDialog(u"d1"_s, u"c1"_s);
    editor->selectConversation(u"c1"_s, u"d1"_s);
    showPane();
    composerInput()->setFocus();
    controller.attachPhoto();
    settle();
    // `focusAtLastToast` shows that the toast appeared only after focus returned to the composer.
    EXPECT_EQ(toasts, (QList<Toast>{{u"Could not open the system photo picker on this platform."_s,
                                     PromptCopyToastTone::error}}));
    EXPECT_EQ(focusAtLastToast, composerInput());
    EXPECT_TRUE(attachments.listAttachments(u"d1"_s).empty());
}

TEST_F(WorkspaceAttachmentImportTest, TheWindowKeepsTurningWhileABigFileIsCopied)
{
    addDialog(u"d1"_s, u"c1"_s);
    editor->selectConversation(u"c1"_s, u"d1"_s);
    showPane();
    const QString big = dir.filePath(u"big.bin"_s);
    {
        QFile out(big);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Sixty-four blocks of 1 MiB make a 64 MiB file, so copying it takes long enough for the
        // UI thread to get turns during the copy.
        const QByteArray block(1 << 20, 'x');
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(out.write(block), block.size());
    }
    // A timer on the UI thread notes every turn it gets while the copy is on its way into the
    // library (its file is there, its row not yet), and whether the spinner shows then.
    int turnsDuringCopy = 0;
    bool spinnerSeen = false;
    QTimer turn;
    // A zero interval makes the timer fire on each pass of the event loop, so a nonzero count
    // shows that the UI thread was not blocked by the copy.
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, &turn, [&] {
        QDirIterator files(layout.attachmentsDirectoryPath(), QDir::Files,
                           QDirIterator::Subdirectories);
        if (!files.hasNext() || !attachments.listAttachments(u"d1"_s).empty())
            return;
        ++turnsDuringCopy;
        const auto* spinner = pane->findChild<QWidget*>(u"composerAttachmentLoadingSpinner"_s);
        // Once set it stays true, so a single visible sighting is enough.
        spinnerSeen = spinnerSeen || (spinner && spinner->isVisibleTo(pane.get()));
    });
    turn.start();
    controller.attachFiles();
    picker.answer({{.path = big}});
    finishImports(u"d1"_s);
    turn.stop();
    EXPECT_GT(turnsDuringCopy, 0);
    EXPECT_TRUE(spinnerSeen);
    EXPECT_EQ(attachedNames(u"d1"_s), QStringList{u"big.bin:file_picker"_s});
    EXPECT_TRUE(toasts.isEmpty());
}

TEST(AttachmentImportSourceForFileTest, NamesPathsAndBytes)
{
    struct Case
    {
        const char* name;
        PickedAttachmentFile file;
        AttachmentImportSource expected;
    };
    // A path, when present, wins: its bytes are ignored, and the name comes from the picker's name
    // or else from the path's last segment, split at either slash.
    const QList<Case> cases{
        {"a file on disk keeps its path and is read from there",
         {.path = u"/home/a/notes.md"_s, .name = u"notes.md"_s, .bytes = QByteArray("ignored")},
         {.fileName = u"notes.md"_s,
          .sourcePath = u"/home/a/notes.md"_s,
          .sourceType = u"file_picker"_s}},
        {"without a name, the last segment of the path at / or \\",
         {.path = u"C:\\Users\\a/b\\shot.png"_s},
         {.fileName = u"shot.png"_s,
          .sourcePath = u"C:\\Users\\a/b\\shot.png"_s,
          .sourceType = u"file_picker"_s}},
        {"a name given as a Windows path counts by its last part",
         {.path = u"/tmp/x"_s, .name = u"D:\\photos\\cat.jpg"_s},
         {.fileName = u"cat.jpg"_s, .sourcePath = u"/tmp/x"_s, .sourceType = u"file_picker"_s}},
        {"no path: the bytes under the picker's name, with its MIME type",
         {.name = u"IMG_1.heic"_s, .bytes = QByteArray("raw"), .mimeType = u"image/heic"_s},
         {.fileName = u"IMG_1.heic"_s,
          .bytes = QByteArray("raw"),
          .mimeType = u"image/heic"_s,
          .sourceType = u"file_picker"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The source type passed in is copied into the result unchanged.
        EXPECT_EQ(attachmentImportSourceForFile(c.file, u"file_picker"_s), c.expected);
    }
}

// Sends a drag's events as the window system does, at points in `receiver`'s coordinates.
class DragSimulator
{
public:
    // The MIME data holds only the URLs and outlives each event, and each event is built on a
    // pointer to it.
    explicit DragSimulator(const QList<QUrl>& urls) { m_mime.setUrls(urls); }

    // Returns whether the receiver accepted the event, which is how a drop target takes or refuses
    // a drag.
    bool enter(QWidget* receiver, QPoint at)
    {
        QDragEnterEvent event(at, Qt::CopyAction, &m_mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(receiver, &event);
        return event.isAccepted();
    }
    bool move(QWidget* receiver, QPoint at)
    {
        QDragMoveEvent event(at, Qt::CopyAction, &m_mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(receiver, &event);
        return event.isAccepted();
    }
    void leave(QWidget* receiver)
    {
        // A leave event carries no position and no data.
        QDragLeaveEvent event;
        QApplication::sendEvent(receiver, &event);
    }
    bool drop(QWidget* receiver, QPoint at)
    {
        QDropEvent event(at, Qt::CopyAction, &m_mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(receiver, &event);
        return event.isAccepted();
    }

private:
    QMimeData m_mime;
};

class WorkspaceAttachmentDropTest : public WorkspaceAttachmentImportTest
{
protected:
    // Sets up two prompts in one task with the second open, so a test can drag over both the
    // active card and another card.
    void SetUp() override
    {
        addDialog(u"c1-d0"_s, u"c1"_s);
        addDialog(u"c1-d1"_s, u"c1"_s);
        editor->selectConversation(u"c1"_s, u"c1-d1"_s);
        showPane();
        target = pane->attachmentDropTarget();
        ASSERT_EQ(target->objectName(), u"workspaceAttachmentDropTarget"_s);
    }

    // A point of `widget` in the drop target's coordinates.
    QPoint at(const QWidget* widget, QPoint local = {20, 20}) const
    {
        // Goes through global coordinates, so any widget in the pane maps into the drop target's
        // frame.
        return target->mapFromGlobal(widget->mapToGlobal(local));
    }

    DialogCard* activeCard() const { return pane->timeline()->cardFor(u"c1-d1"_s); }
    bool composerOutlined() const { return pane->composer()->inputs().isDropTargetHovered; }
    bool cardOutlined() const { return activeCard()->inputs().isAttachmentDropTarget; }

    DesktopAttachmentDropTarget* target = nullptr;
};

TEST_F(WorkspaceAttachmentDropTest, TheOutlineFollowsTheDragAcrossTheSurfaces)
{
    DragSimulator drag({QUrl::fromLocalFile(sourceFile(u"a.txt"_s))});
    QWidget* header = pane->findChild<QWidget*>(u"workspacePaneHeader"_s);
    ASSERT_TRUE(drag.enter(target, at(pane->composer())));
    settle();
    EXPECT_TRUE(composerOutlined());
    EXPECT_FALSE(cardOutlined());

    EXPECT_TRUE(drag.move(target, at(activeCard())));
    settle();
    EXPECT_FALSE(composerOutlined());
    EXPECT_TRUE(cardOutlined());

    // Another prompt's card is no surface.
    EXPECT_FALSE(drag.move(target, at(pane->timeline()->cardFor(u"c1-d0"_s))));
    settle();
    EXPECT_FALSE(cardOutlined());
    EXPECT_EQ(pane->hoveredAttachmentDropSurface(), std::nullopt);

    EXPECT_TRUE(drag.move(target, at(pane->composer())));
    // Leaving clears the outline; a later drop on the header, which is no surface, is refused and
    // attaches nothing.
    drag.leave(target);
    settle();
    EXPECT_FALSE(composerOutlined());
    EXPECT_FALSE(drag.drop(target, at(header)));
    EXPECT_TRUE(attachments.listAttachments(u"c1-d1"_s).empty());
}

TEST_F(WorkspaceAttachmentDropTest, FilesDroppedOnEitherSurfaceGoToTheOpenPrompt)
{
    DragSimulator onCard({QUrl::fromLocalFile(sourceFile(u"card.txt"_s))});
    ASSERT_TRUE(onCard.enter(target, at(activeCard())));
    EXPECT_TRUE(onCard.drop(target, at(activeCard())));
    finishImports(u"c1-d1"_s);
    // The composer's text field takes drops itself; files dropped there still attach.
    QWidget* viewport = pane->composer()->editor()->viewport();
    DragSimulator onComposer({QUrl::fromLocalFile(sourceFile(u"composer.txt"_s))});
    // Events go straight to the editor's viewport, where the text field would otherwise handle a
    // drop itself.
    ASSERT_TRUE(onComposer.enter(viewport, {30, 30}));
    settle();
    EXPECT_TRUE(composerOutlined());
    EXPECT_TRUE(onComposer.drop(viewport, {30, 30}));
    finishImports(u"c1-d1"_s);
    EXPECT_FALSE(composerOutlined());
    EXPECT_EQ(attachedNames(u"c1-d1"_s),
              (QStringList{u"card.txt:drag_drop"_s, u"composer.txt:drag_drop"_s}));
    // The dropped file adds no text to the composer.
    EXPECT_TRUE(pane->composer()->editor()->toPlainText().isEmpty());
}

TEST_F(WorkspaceAttachmentDropTest, OnlyLocalFilesAreTaken)
{
    DragSimulator remote({QUrl(u"https://example.com/a.txt"_s)});
    EXPECT_FALSE(remote.enter(target, at(pane->composer())));
    EXPECT_FALSE(remote.drop(target, at(pane->composer())));
    settle();
    EXPECT_EQ(pane->hoveredAttachmentDropSurface(), std::nullopt);
    EXPECT_TRUE(attachments.listAttachments(u"c1-d1"_s).empty());
    QMimeData mixed;
    // Only the file URL with an absolute path is taken, and its space comes back decoded; the web
    // URL, the relative file URL and the plain text that looks like a path are all skipped.
    mixed.setUrls({QUrl(u"https://a.b/c"_s), QUrl::fromLocalFile(u"/tmp/x y.txt"_s),
                   QUrl(u"file:notes.txt"_s)});
    mixed.setText(u"/tmp/text.txt"_s);
    EXPECT_EQ(DesktopAttachmentDropTarget::localFilePaths(mixed), QStringList{u"/tmp/x y.txt"_s});
}

// A failed drop uses the "dropped files" wording, unlike the picker's, and still releases its
// count.
TEST_F(WorkspaceAttachmentDropTest, AFailedDropSaysSo)
{
    DragSimulator drag({QUrl::fromLocalFile(u"/nowhere/gone.txt"_s)});
    drag.enter(target, at(pane->composer()));
    drag.drop(target, at(pane->composer()));
    awaitToast();
    finishImports(u"c1-d1"_s);
    EXPECT_EQ(toasts,
              (QList<Toast>{{u"Could not attach the dropped files.\nCould not read gone.txt."_s,
                             PromptCopyToastTone::error}}));
    EXPECT_FALSE(activity.isLoadingForDialog(u"c1-d1"_s));
}

TEST_F(WorkspaceAttachmentDropTest, BothSpinnersTurnWhileFilesArriveForTheOpenPrompt)
{
    const auto spinners = [this] {
        const QWidget* composer = pane->findChild<QWidget*>(u"composerAttachmentLoadingSpinner"_s);
        const QWidget* card = pane->findChild<QWidget*>(u"dialogAttachmentLoadingSpinner-c1-d1"_s);
        return std::pair(composer && composer->isVisibleTo(pane.get()),
                         card && card->isVisibleTo(pane.get()));
    };
    EXPECT_EQ(spinners(), std::pair(false, false));
    {
        // Holding the activity for the open prompt turns both spinners on; the handle releases the
        // hold when it goes out of scope at the closing brace.
        const std::shared_ptr<const void> slowImport = activity.hold(u"c1-d1"_s, 2);
        settle();
        EXPECT_EQ(spinners(), std::pair(true, true));
    }
    settle();
    EXPECT_EQ(spinners(), std::pair(false, false));
    // Another prompt's import shows on neither.
    const std::shared_ptr<const void> other = activity.hold(u"c1-d0"_s, 1);
    settle();
    EXPECT_EQ(spinners(), std::pair(false, false));
}

} // namespace
} // namespace vellora
