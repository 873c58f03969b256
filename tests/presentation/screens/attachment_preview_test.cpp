/*
 * Checks attachment previews end to end. Attachments are written under a temporary library folder.
 * The open service then either previews them in the app or falls back to the external opener, and
 * the launcher pushes a preview screen onto the page navigator over the test window. Later tests
 * build the preview screen directly, decode a PNG whose header is patched to an oversized size,
 * and drive the navigator's page stack on its own. The fixture's members are built in declaration
 * order, so the layout, loader, launcher and service each get objects already constructed above
 * them.
 */
#include "presentation/screens/attachment_preview/attachment_preview_screen.h"
#include "presentation/screens/attachment_preview/navigator_attachment_preview_launcher.h"
#include "presentation/screens/attachment_preview/zoomable_image_view.h"
#include "presentation/theme/app_theme.h"
#include "presentation/widgets/app_page_navigator.h"

#include "support/temp_dir.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPdfWriter>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Encodes a solid-filled image of the given size as PNG into memory, so tests control the pixel
// dimensions without any file on disk.
QByteArray pngBytes(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds an in-memory PDF with the given number of pages, each showing its page number as text. A
// new page is started only between pages, so the page count matches the argument.
QByteArray pdfBytes(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.drawText(QPointF(200, 400), u"Page %1"_s.arg(page + 1));
    }
    // Ending the painter finishes the PDF, so the returned bytes hold a complete document.
    painter.end();
    return bytes;
}

// Replaces the system opener: each call records the file name in call order and returns a
// successful result with an empty optional, so tests can see which files fell back to it.
class RecordingExternalOpener final : public AttachmentExternalOpener
{
public:
    AttachmentExternalOpenResult open(const AttachmentDescriptor& descriptor) override
    {
        opened.append(descriptor.fileName);
        return {true, std::nullopt};
    }
    QStringList opened;
};

// A window with a page navigator and a view inside it that asks for previews, over a library
// folder holding the stored files.
class AttachmentPreviewTest : public ::testing::Test
{
protected:
    AttachmentPreviewTest()
    {
        // The shard folder must exist before stored() writes into it, because opening a file for
        // writing does not create missing parent folders.
        QDir().mkpath(dir.filePath(u"attachments/ab"_s));
        window.resize(640, 480);
        navigator = new AppPageNavigator(window);
        view = new QLineEdit(&window);
        window.show();
        // Focus starts on the view so tests can check that closing a preview hands it back here.
        view->setFocus();
    }

    // Writes the bytes to attachments/ab/<name> and returns a descriptor whose storage path is
    // relative to the library folder. A failed open is recorded as a test failure, but the test
    // goes on.
    AttachmentDescriptor stored(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(u"attachments/ab/"_s + name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return {name, u"attachments/ab/"_s + name, std::nullopt};
    }

    // Null when the top page is not a preview screen, which lets tests assert that nothing was
    // pushed.
    AttachmentPreviewScreen* shownScreen() const
    {
        return qobject_cast<AttachmentPreviewScreen*>(navigator->topPage());
    }

    test::TempDir dir;
    AppStorageLayout layout{dir.path()};
    AttachmentPreviewPayloadLoader loader{layout};
    // The launcher resolves storage paths through the same layout the loader was given, so both
    // read from the temporary folder.
    NavigatorAttachmentPreviewLauncher launcher{loader, [this](const QString& path) {
                                                    return resolveLocalAttachmentPath(path, layout);
                                                }};
    RecordingExternalOpener external;
    AttachmentOpenService service{launcher, external};
    QWidget window;
    AppPageNavigator* navigator = nullptr;
    QLineEdit* view = nullptr;
};

TEST_F(AttachmentPreviewTest, AnEmptyOrMissingFileOpensInTheDefaultAppAndSaysSo)
{
    const AttachmentDescriptor empty = stored(u"photo.png"_s, {});
    const AttachmentDescriptor missing{u"gone.pdf"_s, u"attachments/ab/gone.pdf"_s, std::nullopt};
    // An empty stored file and a file never written both fall back to the external opener with the
    // same message. The opener's list keeps them in the order they were opened.
    for (const AttachmentDescriptor& descriptor : {empty, missing}) {
        EXPECT_EQ(service.openAttachment(view, descriptor).message,
                  u"No in-app preview is available for "_s + descriptor.fileName +
                      u". Opened it in your default app instead."_s);
    }
    EXPECT_EQ(external.opened, QStringList({u"photo.png"_s, u"gone.pdf"_s}));
    // No preview page was pushed for either attachment.
    EXPECT_EQ(navigator->depth(), 0);
}

TEST_F(AttachmentPreviewTest, AViewOutsideAnyWindowWithPagesCannotPreview)
{
    const AttachmentDescriptor image = stored(u"shot.png"_s, pngBytes({8, 8}));
    QWidget elsewhere;
    // A widget with no page navigator above it cannot host a preview. A null view fails the same
    // way, and neither call pushes a page.
    EXPECT_EQ(launcher.openPreview(&elsewhere, image, AttachmentPreviewType::image).message,
              std::optional(u"Could not preview shot.png."_s));
    EXPECT_EQ(launcher.openPreview(nullptr, image, AttachmentPreviewType::image).opened, false);
    EXPECT_EQ(navigator->depth(), 0);
}

TEST_F(AttachmentPreviewTest, AnImageOpensFittedInAFocusedScreenThatEscapeCloses)
{
    // A 4:1 image in a 640×480 window: fitted to the width, it shows at about 640×160, well under
    // half the viewport height.
    const AttachmentDescriptor image = stored(u"shot.png"_s, pngBytes({1200, 300}));
    EXPECT_EQ(service.openAttachment(view, image), AttachmentOpenOutcome{});
    EXPECT_TRUE(external.opened.isEmpty());

    AttachmentPreviewScreen* screen = shownScreen();
    ASSERT_NE(screen, nullptr);
    // While a page is shown, the navigator covers the whole window.
    EXPECT_EQ(navigator->geometry(), window.rect());
    EXPECT_EQ(window.focusWidget(), screen);
    EXPECT_EQ(screen->findChild<QLabel*>(u"previewTitle"_s)->text(), u"shot.png"_s);
    auto* imageView = screen->findChild<ZoomableImageView*>();
    ASSERT_NE(imageView, nullptr);
    // Fitted inside without cropping: the wide image takes the width, not more.
    const QRect shown = imageView->mapFromScene(imageView->sceneRect()).boundingRect();
    EXPECT_NEAR(shown.width(), imageView->viewport()->width(), 5); // fitInView keeps a margin
    EXPECT_LT(shown.height(), imageView->viewport()->height() / 2);
    // Zoom is measured against the fitted scale, so doubling it must give exactly twice the fitted
    // value.
    const qreal fitted = imageView->zoom();
    imageView->zoomBy(2.0);
    EXPECT_DOUBLE_EQ(imageView->zoom(), fitted * 2.0);

    // Escape pops the only page. The navigator empties and hides, and the focus returns to the
    // view that asked for the preview.
    QTest::keyClick(screen, Qt::Key_Escape);
    EXPECT_EQ(navigator->depth(), 0);
    EXPECT_FALSE(navigator->isVisible());
    EXPECT_EQ(window.focusWidget(), view);
}

TEST_F(AttachmentPreviewTest, APdfOpensOnItsFirstPageWithEveryPage)
{
    const AttachmentDescriptor document = stored(u"scan.pdf"_s, pdfBytes(3));
    EXPECT_EQ(service.openAttachment(view, document), AttachmentOpenOutcome{});

    AttachmentPreviewScreen* screen = shownScreen();
    ASSERT_NE(screen, nullptr);
    QPdfView* pdf = screen->pdfView();
    ASSERT_NE(pdf, nullptr);
    EXPECT_EQ(pdf->document()->pageCount(), 3);
    EXPECT_EQ(pdf->pageMode(), QPdfView::PageMode::MultiPage);
    EXPECT_EQ(pdf->pageNavigator()->currentPage(), 0);
    // The PDF view's accessible name is the storage path, not the display file name.
    EXPECT_EQ(pdf->accessibleName(), u"attachments/ab/scan.pdf"_s);
    EXPECT_FALSE(screen->showsUnavailable());
}

TEST_F(AttachmentPreviewTest, WhatCannotBeReadShowsThatThePreviewIsUnavailable)
{
    struct Case
    {
        QString name;
        AttachmentPreviewType type;
        QByteArray bytes;
        QString storagePath;
    };
    // Each case must end unavailable: bytes that do not decode, empty bytes whose storage path
    // holds no file, a truncated PDF, a stored PDF that is missing, and a path that climbs out of
    // the library folder.
    const Case cases[] = {
        {u"broken.png"_s, AttachmentPreviewType::image, "not an image", u"attachments/x"_s},
        {u"empty.png"_s, AttachmentPreviewType::image, {}, u"attachments/x"_s},
        {u"broken.pdf"_s, AttachmentPreviewType::pdf, "%PDF-1.4 cut short", u"attachments/x"_s},
        {u"gone.pdf"_s, AttachmentPreviewType::pdf, {}, u"attachments/ab/gone.pdf"_s},
        {u"outside.pdf"_s, AttachmentPreviewType::pdf, {}, u"../outside.pdf"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The screen is built directly, without the launcher, so each byte payload reaches it as
        // given.
        const AttachmentPreviewScreen screen(
            {c.name, c.storagePath, std::nullopt}, c.type, c.bytes, AppTheme::buildVibing(),
            [this](const QString& path) { return resolveLocalAttachmentPath(path, layout); });
        EXPECT_TRUE(screen.showsUnavailable());
        EXPECT_EQ(screen.findChild<QLabel*>(u"previewUnavailable"_s)->text(),
                  u"Preview unavailable for "_s + c.name + u"."_s);
    }
}

TEST_F(AttachmentPreviewTest, APdfWithoutBytesIsReadFromItsStoredFile)
{
    stored(u"notes.pdf"_s, pdfBytes(2));
    // Empty bytes make the screen read the PDF through the resolver from its stored file, which
    // here has two pages.
    const AttachmentPreviewScreen screen(
        {u"notes.pdf"_s, u"attachments/ab/notes.pdf"_s, std::nullopt}, AttachmentPreviewType::pdf,
        {}, AppTheme::buildVibing(),
        [this](const QString& path) { return resolveLocalAttachmentPath(path, layout); });
    ASSERT_NE(screen.pdfView(), nullptr);
    EXPECT_EQ(screen.pdfView()->document()->pageCount(), 2);
}

// A small valid image must decode first, so the later refusal comes from the size limit and not
// from a broken encoding.
TEST(DecodePreviewImageTest, RefusesImagesTooLargeToHoldInMemory)
{
    // A valid header announcing 20000 × 20000 pixels: 1.6 GB decoded.
    EXPECT_TRUE(decodePreviewImage(pngBytes({4, 4})).has_value());
    QByteArray huge = pngBytes({1, 1});
    // The IHDR chunk's width and height follow the 8-byte signature and 8-byte chunk head.
    const auto putBigEndian = [&huge](int offset, quint32 value) {
        for (int i = 0; i < 4; ++i)
            huge[offset + i] = char((value >> (24 - 8 * i)) & 0xff);
    };
    putBigEndian(16, 20000);
    putBigEndian(20, 20000);
    // The chunk's checksum covers its type and data (17 bytes from offset 12).
    quint32 crc = 0xffffffff;
    // A bit-by-bit CRC-32 as PNG computes it, starting from all ones. The result is stored
    // inverted at offset 29, right after the 13 header data bytes.
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(huge[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320 & (0u - (crc & 1)));
    }
    putBigEndian(29, ~crc);
    QBuffer header(&huge);
    // Reading only the header confirms the patched chunk is accepted as valid. The refusal that
    // follows therefore comes from the announced size.
    EXPECT_EQ(QImageReader(&header).size(), QSize(20000, 20000));
    EXPECT_FALSE(decodePreviewImage(huge).has_value());
}

// A page that asks before it goes.
class GuardedPage final : public QWidget
{
public:
    bool allowClose = false;

protected:
    // Ignoring the close event is what makes maybePop refuse this page in the tests below.
    void closeEvent(QCloseEvent* event) override { event->setAccepted(allowClose); }
};

TEST(AppPageNavigatorTest, PagesStackPopOnlyFromTheTopAndMayRefuse)
{
    QWidget window;
    window.resize(300, 200);
    auto* navigator = new AppPageNavigator(window);
    window.show();
    auto* first = new GuardedPage;
    auto* second = new GuardedPage;
    QFuture<QVariant> firstClosed = navigator->push(first);
    QFuture<QVariant> secondClosed = navigator->push(second);
    EXPECT_EQ(navigator->depth(), 2);
    EXPECT_EQ(navigator->topPage(), second);
    EXPECT_EQ(AppPageNavigator::of(second), navigator);

    first->allowClose = true;
    // Only the top page can be popped. The first page allows closing but is not on top, and the
    // second page refuses.
    EXPECT_FALSE(navigator->maybePop(first));
    EXPECT_FALSE(navigator->maybePop(second));
    EXPECT_EQ(navigator->depth(), 2);

    second->allowClose = true;
    // The value passed to maybePop becomes the result of the future that push returned for that
    // page.
    EXPECT_TRUE(navigator->maybePop(second, 7));
    ASSERT_TRUE(secondClosed.isFinished());
    EXPECT_EQ(secondClosed.result(), QVariant(7));
    EXPECT_EQ(navigator->topPage(), first);

    // Disposing the library closes what is left without asking.
    first->allowClose = false;
    // popAll ignores the refusal and finishes the page's future with an invalid QVariant, since no
    // result was given.
    navigator->popAll();
    EXPECT_EQ(navigator->depth(), 0);
    EXPECT_TRUE(firstClosed.isFinished());
    EXPECT_FALSE(firstClosed.result().isValid());
}

TEST(AppPageNavigatorTest, APageDeletedElsewhereLeavesTheStack)
{
    QWidget window;
    auto* navigator = new AppPageNavigator(window);
    auto* page = new QWidget;
    QFuture<QVariant> closed = navigator->push(page);
    // Deleting a page directly removes it from the stack and finishes its future.
    delete page;
    EXPECT_EQ(navigator->depth(), 0);
    EXPECT_TRUE(closed.isFinished());
}

} // namespace
} // namespace vellora
