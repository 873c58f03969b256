/*
 * Checks the Qt clipboard writer and the prompt clipboard service against the real system
 * clipboard rather than a fake. Before each test the fixture writes a 4x3 red PNG and a small PDF
 * under attachments/ab and clears the clipboard. The tests then read back what one paste holds:
 * the text, the file URLs, the GNOME copied-files list and the decoded image. They also check that
 * an image that is missing or cannot be decoded raises a NativeError, and that the service's text
 * changes with the target.
 */
#include "infrastructure/clipboard/prompt_clipboard_service.h"
#include "infrastructure/clipboard/qt_clipboard.h"

#include "support/temp_dir.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

class QtClipboardTest : public ::testing::Test
{
protected:
    // Clearing the clipboard last stops a paste left by an earlier test from satisfying this
    // test's assertions.
    QtClipboardTest()
        : m_layout(m_dir.path())
    {
        QDir().mkpath(m_dir.filePath(u"attachments/ab"_s));
        QImage image(4, 3, QImage::Format_ARGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(m_dir.filePath(u"attachments/ab/shot.png"_s), "PNG"));
        QFile pdf(m_dir.filePath(u"attachments/ab/brief.pdf"_s));
        EXPECT_TRUE(pdf.open(QIODevice::WriteOnly));
        // The file only has to exist, because the tests check its URL and not its contents.
        pdf.write("%PDF");
        QGuiApplication::clipboard()->clear();
    }

    const QMimeData* clipboardData() const { return QGuiApplication::clipboard()->mimeData(); }

    test::TempDir m_dir;
    AppStorageLayout m_layout;
    QtPlainTextClipboard m_plainText;
    QtClipboardBundleWriter m_writer;
};

TEST_F(QtClipboardTest, ABundleIsOnePasteOfTextFilesAndTheImage)
{
    const QString shot = m_dir.filePath(u"attachments/ab/shot.png"_s);
    const QString pdf = m_dir.filePath(u"attachments/ab/brief.pdf"_s);
    m_writer.writeBundle({u"Look."_s, {shot}, {pdf}, PromptTarget::codexCli});

    const QMimeData* data = clipboardData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), u"Look."_s);
    EXPECT_EQ(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(shot), QUrl::fromLocalFile(pdf)}));
    // The GNOME list is the word "copy" followed by each encoded file URL, one per line, with no
    // trailing newline.
    EXPECT_EQ(data->data(u"x-special/gnome-copied-files"_s),
              "copy\n" + QUrl::fromLocalFile(shot).toEncoded() + '\n' +
                  QUrl::fromLocalFile(pdf).toEncoded());
    // Decoding the PNG bytes and comparing the 4x3 size with the fixture shows that real image
    // data was placed, not just a format name.
    const QImage pasted = QImage::fromData(data->data(u"image/png"_s), "PNG");
    EXPECT_EQ(pasted.size(), QSize(4, 3));
}

TEST_F(QtClipboardTest, AMissingOrUnreadableFileIsANativeError)
{
    QFile broken(m_dir.filePath(u"attachments/ab/broken.png"_s));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a png");
    broken.close();
    // There are two failure inputs: a path that does not exist and a file whose bytes are not a
    // PNG. Reaching ADD_FAILURE means the writer accepted one of them.
    for (const QString& image : {m_dir.filePath(u"attachments/ab/gone.png"_s), broken.fileName()}) {
        try {
            m_writer.writeBundle({u"x"_s, {image}, {}, PromptTarget::codexCli});
            ADD_FAILURE() << "wrote " << image.toStdString();
        } catch (const ClipboardBundleError& error) {
            EXPECT_EQ(error.kind(), ClipboardBundleError::Kind::NativeError);
        }
    }
}

TEST_F(QtClipboardTest, TheServiceFillsTheRealClipboard)
{
    PlatformPromptClipboardService service(m_layout, m_plainText, m_writer);
    const SavedDialogSnapshot snapshot{
        u"d1"_s, u"Ship it."_s, {{u"shot.png"_s, u"attachments/ab/shot.png"_s, u"image/png"_s}}};

    // For codexCli the attachment goes into the paste itself, and the text gains a sentence that
    // names it.
    EXPECT_TRUE(
        service.copySavedDialog(snapshot, PromptTarget::codexCli, false).copiedAllAttachments);
    EXPECT_EQ(
        clipboardData()->text(),
        u"Ship it.\n\nAttachments included in this paste as separate images/files: shot.png."_s);
    EXPECT_TRUE(clipboardData()->hasFormat(u"image/png"_s));

    // For claudeWeb the text instead lists the attachment as not copied, and no file URLs are
    // placed.
    service.copySavedDialog(snapshot, PromptTarget::claudeWeb, false);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              u"Ship it.\n\nAttachments not copied for Claude Web: shot.png"_s);
    EXPECT_FALSE(clipboardData()->hasUrls());
}

} // namespace
} // namespace vellora
