/*
 * Tests attachment reads against a database holding one project, one task and one dialog. Rows are
 * inserted straight into the table. The live stream, the list, the count and the lookup by id must
 * then agree, and they must still agree after the dialog is marked for deletion.
 */
#include "infrastructure/repositories/attachment_repository.h"

#include "repository_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

class AttachmentRepositoryTest : public test::RepositoryTest
{
protected:
    AttachmentRepositoryTest()
    {
        addProject(u"p1"_s);
        addTask(u"c1"_s, u"p1"_s);
        addDialog(u"d1"_s, u"c1"_s);
    }

    void addAttachment(const QString& id, const QString& name)
    {
        // Every attachment belongs to dialog d1, and its storage path is "attachments/" followed
        // by its id, which the getById check relies on.
        AttachmentsTable::insert(
            db(), AttachmentsCompanion::insert(id, u"d1"_s, name, 1, u"attachments/"_s + id, 1, 1));
    }

    AttachmentRepository attachments{*database};
};

TEST_F(AttachmentRepositoryTest, ListsByNameInBinaryOrderAndStreamsChanges)
{
    auto stream = attachments.watchAttachments(u"d1"_s);
    EXPECT_TRUE(stream->value()->empty());
    EXPECT_EQ(attachments.countForDialog(u"d1"_s), 0);

    addAttachment(u"a1"_s, u"apple.png"_s);
    addAttachment(u"a2"_s, u"Zebra.png"_s);
    settle();

    // Names compare as raw code points, so the uppercase "Zebra.png" sorts ahead of "apple.png";
    // settle() first lets the stream pick up both inserts.
    ASSERT_EQ(stream->value()->size(), 2u);
    EXPECT_EQ(stream->value()->at(0).originalFilename, u"Zebra.png"_s);
    EXPECT_EQ(stream->value()->at(1).originalFilename, u"apple.png"_s);
    EXPECT_EQ(attachments.listAttachments(u"d1"_s), *stream->value());
    EXPECT_EQ(attachments.countForDialog(u"d1"_s), 2);
    EXPECT_EQ(attachments.getById(u"a1"_s)->storagePath, u"attachments/a1"_s);
    EXPECT_FALSE(attachments.getById(u"none"_s).has_value());
}

TEST_F(AttachmentRepositoryTest, HiddenPromptsKeepTheirAttachments)
{
    addAttachment(u"a1"_s, u"f.txt"_s);
    // A pending delete of the dialog does not hide its attachments from the list or the count.
    markPendingDelete(SyncEntityType::dialog, u"d1"_s);
    EXPECT_EQ(attachments.listAttachments(u"d1"_s).size(), 1u);
    EXPECT_EQ(attachments.countForDialog(u"d1"_s), 1);
}

} // namespace
} // namespace vellora
