/*
 * Tests how an attachment is opened. AttachmentOpenResolver maps a descriptor's file name, stored
 * path and MIME type to a file type, an open mode and an optional preview type.
 * AttachmentOpenService sends each descriptor either to the preview launcher or to the external
 * opener, here fakes that record calls, and falls back to the external opener when a preview
 * fails. The platform external opener and the preview payload loader only act on stored paths that
 * resolve to files inside the library; the opener also turns launcher outcomes into user-facing
 * messages.
 */
#include "infrastructure/media/attachment_open_service.h"

#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

TEST(AttachmentOpenResolverTest, ChoosesHowAnAttachmentOpens)
{
    using Type = AttachmentFileType;
    using Mode = AttachmentOpenMode;
    struct Case
    {
        AttachmentDescriptor descriptor;
        Type type;
        Mode mode;
        std::optional<AttachmentPreviewType> preview;
    };
    // A trimmed, case-insensitive MIME type wins over the extension when it names a type
    // (image/png over .txt); generic octet-stream types, blank or missing ones fall back to the
    // extension (.PDF, .MKV, .heic, .zip). Names with no known extension, dotfiles included, are
    // unknown, and a blank stored path is unsupported whatever the MIME type says.
    const Case cases[] = {
        {{u"scan.PDF"_s, u"a/b"_s, u"application/octet-stream"_s},
         Type::pdf,
         Mode::inAppPreview,
         AttachmentPreviewType::pdf},
        {{u"clip.bin"_s, u"a/b"_s, u" Video/MP4 "_s},
         Type::video,
         Mode::externalApplication,
         std::nullopt},
        {{u"x.txt"_s, u"a/b"_s, u"image/png"_s},
         Type::image,
         Mode::inAppPreview,
         AttachmentPreviewType::image},
        {{u"photo.heic"_s, u"a/b"_s, std::nullopt},
         Type::image,
         Mode::inAppPreview,
         AttachmentPreviewType::image},
        {{u"x.docx"_s, u"a/b"_s, u"application/msword"_s},
         Type::external,
         Mode::externalApplication,
         std::nullopt},
        {{u"movie.MKV"_s, u"a/b"_s, u"binary/octet-stream"_s},
         Type::video,
         Mode::externalApplication,
         std::nullopt},
        {{u"archive.zip"_s, u"a/b"_s, u"  "_s},
         Type::external,
         Mode::externalApplication,
         std::nullopt},
        {{u"notes"_s, u"a/b"_s, std::nullopt},
         Type::unknown,
         Mode::externalApplication,
         std::nullopt},
        {{u".env"_s, u"a/b"_s, std::nullopt},
         Type::unknown,
         Mode::externalApplication,
         std::nullopt},
        {{u"notes"_s, u"  "_s, u"image/png"_s}, Type::unknown, Mode::unsupported, std::nullopt},
    };
    for (const Case& c : cases) {
        const AttachmentOpenStrategy strategy = AttachmentOpenResolver::resolve(c.descriptor);
        EXPECT_EQ(strategy, (AttachmentOpenStrategy{c.type, c.mode, c.preview}))
            << c.descriptor.fileName.toStdString();
    }
}

class FakePreviewLauncher final : public AttachmentPreviewLauncher
{
public:
    // Records each requested preview type and returns whatever result the case set.
    AttachmentPreviewLaunchResult openPreview(QObject*, const AttachmentDescriptor&,
                                              AttachmentPreviewType type) override
    {
        requested.push_back(type);
        return result;
    }
    AttachmentPreviewLaunchResult result{true, std::nullopt};
    std::vector<AttachmentPreviewType> requested;
};

class FakeExternalOpener final : public AttachmentExternalOpener
{
public:
    // Counts calls so cases can check whether the fallback ran.
    AttachmentExternalOpenResult open(const AttachmentDescriptor&) override
    {
        ++calls;
        return result;
    }
    AttachmentExternalOpenResult result{true, std::nullopt};
    int calls = 0;
};

TEST(AttachmentOpenServiceTest, OpensPreviewsExternalFilesAndReportsWhatFailed)
{
    const AttachmentDescriptor image{u"shot.png"_s, u"attachments/ab/shot.png"_s, std::nullopt};
    const AttachmentDescriptor document{u"a.docx"_s, u"attachments/ab/a.docx"_s, std::nullopt};
    const AttachmentDescriptor nothing{u"notes"_s, u""_s, std::nullopt};
    struct Case
    {
        const char* name;
        AttachmentDescriptor descriptor;
        AttachmentPreviewLaunchResult preview;
        AttachmentExternalOpenResult external;
        std::optional<QString> message;
        int externalCalls;
    };
    // A preview failure with no reason yields the fallback message naming the file, one with a
    // reason passes that reason on, a failed fallback yields "Could not open", and an empty stored
    // path opens nothing; a successful open gives no message.
    const Case cases[] = {
        {"preview opens", image, {true, {}}, {true, {}}, std::nullopt, 0},
        {"preview fails silently",
         image,
         {false, {}},
         {true, {}},
         u"Could not preview shot.png. Opened it in your default app instead."_s,
         1},
        {"preview fails with its reason",
         image,
         {false, u"The image is empty."_s},
         {true, {}},
         u"The image is empty."_s,
         1},
        {"preview and fallback fail",
         image,
         {false, {}},
         {false, {}},
         u"Could not open shot.png."_s,
         1},
        {"external opens", document, {true, {}}, {true, {}}, std::nullopt, 1},
        {"external fails with its reason",
         document,
         {true, {}},
         {false, u"No application is available to open a.docx."_s},
         u"No application is available to open a.docx."_s,
         1},
        {"no file",
         nothing,
         {true, {}},
         {true, {}},
         u"No preview or external opener is available for notes."_s,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePreviewLauncher preview;
        preview.result = c.preview;
        FakeExternalOpener external;
        external.result = c.external;
        AttachmentOpenService service(preview, external);
        EXPECT_EQ(service.openAttachment(nullptr, c.descriptor).message, c.message);
        EXPECT_EQ(external.calls, c.externalCalls);
    }
}

TEST(PlatformAttachmentExternalOpenerTest, OpensOnlyLibraryFilesAndNamesTheFailure)
{
    test::TempDir dir;
    const AppStorageLayout layout(dir.path());
    QDir().mkpath(dir.filePath(u"attachments/ab"_s));
    QFile file(dir.filePath(u"attachments/ab/x.pdf"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QStringList launched;
    FileLaunchOutcome outcome{FileLaunchOutcome::Kind::opened, {}};
    PlatformAttachmentExternalOpener opener(
        layout, [&](const QString& path, const std::optional<QString>& mime) {
            launched << path + u" " + mime.value_or(u"-"_s);
            return outcome;
        });

    // The MIME type is trimmed and lowercased before launching, and the stored path is resolved to
    // its absolute library path.
    EXPECT_EQ(opener.open({u"x.pdf"_s, u"attachments/ab/x.pdf"_s, u" Application/PDF"_s}),
              (AttachmentExternalOpenResult{true, std::nullopt}));
    EXPECT_EQ(launched,
              QStringList{dir.filePath(u"attachments/ab/x.pdf"_s) + u" application/pdf"_s});

    // Stored paths that lead to no library file give "Could not locate"; the climbing path below
    // throws inside and is reported as the plain "Could not open".
    for (const QString& stored : {u"indexeddb://x"_s, u"file:///etc/passwd"_s, u"/etc/passwd"_s,
                                  u"attachments/ab/missing.pdf"_s})
        EXPECT_EQ(opener.open({u"x.pdf"_s, stored, std::nullopt}).message,
                  u"Could not locate x.pdf to open it."_s)
            << stored.toStdString();
    EXPECT_EQ(opener.open({u"x.pdf"_s, u"../../etc/passwd"_s, std::nullopt}).message,
              u"Could not open x.pdf."_s);
    // None of the refused paths reached the launcher.
    EXPECT_EQ(launched.size(), 1);

    using Kind = FileLaunchOutcome::Kind;
    // Each launch outcome maps to its own message; in these cases only the "busy" detail is
    // appended, while "done" and a blank detail get the plain message.
    const std::pair<FileLaunchOutcome, QString> messages[] = {
        {{Kind::fileNotFound, {}}, u"x.pdf could not be found."_s},
        {{Kind::noApplication, {}}, u"No application is available to open x.pdf."_s},
        {{Kind::permissionDenied, {}}, u"Permission was denied while opening x.pdf."_s},
        {{Kind::failed, u"busy"_s}, u"Could not open x.pdf: busy"_s},
        {{Kind::failed, u"done"_s}, u"Could not open x.pdf."_s},
        {{Kind::failed, u" "_s}, u"Could not open x.pdf."_s},
    };
    for (const auto& [result, message] : messages) {
        outcome = result;
        EXPECT_EQ(opener.open({u"x.pdf"_s, u"attachments/ab/x.pdf"_s, std::nullopt}).message,
                  message);
    }
    // An exception from the launcher is caught and reported as the plain message.
    PlatformAttachmentExternalOpener throwing(
        layout, [](const QString&, const std::optional<QString>&) -> FileLaunchOutcome {
            throw std::runtime_error("no desktop");
        });
    EXPECT_EQ(throwing.open({u"x.pdf"_s, u"attachments/ab/x.pdf"_s, std::nullopt}).message,
              u"Could not open x.pdf."_s);
}

TEST(AttachmentPreviewPayloadLoaderTest, LoadsNonEmptyLibraryFilesOnly)
{
    test::TempDir dir;
    const AppStorageLayout layout(dir.path());
    QDir().mkpath(dir.filePath(u"attachments/ab"_s));
    for (const auto& [name, bytes] :
         {std::pair{u"full.png"_s, QByteArray("png")}, std::pair{u"empty.png"_s, QByteArray()}}) {
        QFile file(dir.filePath(u"attachments/ab/"_s + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const AttachmentPreviewPayloadLoader loader(layout);
    EXPECT_EQ(loader.loadBytes({u"a"_s, u"attachments/ab/full.png"_s, {}}), QByteArray("png"));
    // Empty, missing, absolute, climbing and empty stored paths all give nullopt; none of them
    // throws.
    for (const QString& stored : {u"attachments/ab/empty.png"_s, u"attachments/ab/none.png"_s,
                                  u"/etc/passwd"_s, u"../../x"_s, u""_s})
        EXPECT_EQ(loader.loadBytes({u"a"_s, stored, {}}), std::nullopt) << stored.toStdString();
}

} // namespace
} // namespace vellora
