/*
 * Checks the read-model value records: chronology and title fallbacks, conflict-copy labels,
 * field-by-field equality and hashing, conversion of a list record into a summary, tag names read
 * from JSON, editor contexts and by-value comparison of snapshots and reveal signals. sampleRecord
 * gives a record with no default field, and everyRecordFieldChanged gives one edit per field. Each
 * edit is applied to a fresh copy of that record, so every field is shown to take part in
 * equality, hashing and the conversion.
 */
#include "core/dialog_status.h"
#include "domain/models/conversation_list_order_record.h"
#include "domain/models/conversation_reveal_signal.h"
#include "domain/models/conversation_sidebar_scope_card.h"
#include "domain/models/conversation_summary.h"
#include "domain/models/conversation_title.h"
#include "domain/models/dialog_list_item.h"
#include "domain/models/dialog_quick_search_scope_item.h"
#include "domain/models/editor_context.h"
#include "domain/models/saved_dialog_snapshot.h"

#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Aggregate initialisation is positional, so the twenty values must follow the declared field
// order. Each is non-default, so each edit below changes something, for example completedAt 400
// before its reset.
ConversationListOrderRecord sampleRecord()
{
    return ConversationListOrderRecord{u"c1"_s,      u"p1"_s, u"OPEN"_s,   u"Plan"_s, u"notes"_s,
                                       u"preview"_s, 100,     200,         300,       400,
                                       true,         4,       1,           2,         u"g1"_s,
                                       u"o1"_s,      u"d1"_s, u"Laptop"_s, 500,       u"edit"_s};
}

TEST(ConversationChronologyTest, EffectiveTimes)
{
    struct Case
    {
        qint64 lastActivityAt;
        qint64 updatedAt;
        std::optional<qint64> completedAt;
        qint64 effectiveLastActivity;
        qint64 effectiveCompleted;
    };
    // A last activity of zero or below falls back to updatedAt (0 and -3 give 500), while 1 is
    // kept. A missing completedAt follows the effective last activity, but a stored 0 is used as
    // is: the last row gives 500 and 0.
    const Case cases[] = {
        {0, 500, std::nullopt, 500, 500},
        {-3, 500, std::nullopt, 500, 500},
        {1, 500, std::nullopt, 1, 1},
        {700, 500, 900, 700, 900},
        {0, 500, 0, 500, 0},
    };
    // The record and the summary must agree on both rules for every row.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lastActivityAt << " / " << c.updatedAt);
        ConversationListOrderRecord record;
        record.lastActivityAt = c.lastActivityAt;
        record.updatedAt = c.updatedAt;
        record.completedAt = c.completedAt;
        EXPECT_EQ(record.effectiveLastActivityAt(), c.effectiveLastActivity);
        EXPECT_EQ(record.effectiveCompletedAt(), c.effectiveCompleted);

        ConversationSummary summary;
        summary.lastActivityAt = c.lastActivityAt;
        summary.updatedAt = c.updatedAt;
        summary.completedAt = c.completedAt;
        EXPECT_EQ(summary.effectiveLastActivityAt(), c.effectiveLastActivity);
        EXPECT_EQ(summary.effectiveCompletedAt(), c.effectiveCompleted);
    }
}

TEST(ConversationTitleTest, ExplicitTitleOrFallback)
{
    // Absent or whitespace-only titles, including a no-break space and a tab, give the fallback.
    // Other titles are trimmed only at their ends, so an inner newline stays.
    const std::pair<std::optional<QString>, QString> cases[] = {
        {std::nullopt, u"Untitled task"_s},
        {u"   "_s, u"Untitled task"_s},
        {u"\u00a0\t"_s, u"Untitled task"_s},
        {u"  Plan "_s, u"Plan"_s},
        {u"a\nb"_s, u"a\nb"_s},
    };
    for (const auto& [raw, expected] : cases) {
        ConversationSummary summary;
        summary.rawTitle = raw;
        EXPECT_EQ(summary.explicitTitleOrFallback(), expected);
    }
}

TEST(ConversationTitleTest, DerivedTitleKeepsTheStoredText)
{
    // Unlike explicitTitleOrFallback, a derived title is not trimmed: only an absent or null text
    // gives the fallback.
    EXPECT_EQ(ConversationTitle::derived(std::nullopt), u"Untitled task"_s);
    EXPECT_EQ(ConversationTitle::derived(QString()), u"Untitled task"_s);
    EXPECT_EQ(ConversationTitle::derived(u" Plan "_s), u" Plan "_s);
}

TEST(ConversationListOrderRecordTest, ConflictCopyLabel)
{
    ConversationListOrderRecord record;
    EXPECT_EQ(record.conflictCopyLabel(), std::nullopt);

    record.conflictSourceDeviceName = u"Laptop"_s; // a device name alone makes no copy
    EXPECT_EQ(record.conflictCopyLabel(), std::nullopt);

    // A group id makes the record a copy; a blank or absent device name then gives the plain
    // label.
    record.conflictGroupId = u"g"_s;
    record.conflictSourceDeviceName = u"   "_s;
    EXPECT_EQ(record.conflictCopyLabel(), u"Conflict copy"_s);
    record.conflictSourceDeviceName.reset();
    EXPECT_EQ(record.conflictCopyLabel(), u"Conflict copy"_s);

    // An origin conversation id alone also makes a copy, and the device name is trimmed before it
    // is appended.
    ConversationListOrderRecord origin;
    origin.conflictOriginConversationId = u"o"_s;
    origin.conflictSourceDeviceName = u" Laptop "_s;
    EXPECT_EQ(origin.conflictCopyLabel(), u"Conflict copy from Laptop"_s);
}

using RecordChange = std::function<void(ConversationListOrderRecord&)>;

// One change to each of the record's twenty fields, in declared order.
std::vector<RecordChange> everyRecordFieldChanged()
{
    using R = ConversationListOrderRecord;
    return {
        [](R& r) { r.id = u"c2"_s; },
        [](R& r) { r.projectId = u"p2"_s; },
        [](R& r) { r.status = u"DONE"_s; },
        [](R& r) { r.derivedTitle = u"Other"_s; },
        [](R& r) { r.taskNotes.clear(); },
        [](R& r) { r.previewText.clear(); },
        [](R& r) { r.createdAt = 101; },
        [](R& r) { r.updatedAt = 201; },
        [](R& r) { r.lastActivityAt = 301; },
        [](R& r) { r.completedAt.reset(); },
        [](R& r) { r.pinned = false; },
        [](R& r) { r.priority = 3; },
        [](R& r) { r.openDialogCount = 0; },
        [](R& r) { r.dialogCount = 0; },
        [](R& r) { r.conflictGroupId.reset(); },
        [](R& r) { r.conflictOriginConversationId = u"o2"_s; },
        [](R& r) { r.conflictSourceDeviceId.reset(); },
        [](R& r) { r.conflictSourceDeviceName = u"Desktop"_s; },
        [](R& r) { r.conflictCreatedAt = 501; },
        [](R& r) { r.conflictReason = u"delete"_s; },
    };
}

// The same sample must give equal hashes, with and without the seed 7. Every single-field edit
// must change both the comparison and the hash.
TEST(ConversationListOrderRecordTest, EveryFieldTakesPartInEqualityAndHash)
{
    const ConversationListOrderRecord base = sampleRecord();
    EXPECT_EQ(base, sampleRecord());
    EXPECT_EQ(qHash(base), qHash(sampleRecord()));
    EXPECT_EQ(qHash(base, 7), qHash(sampleRecord(), 7));

    int field = 0;
    for (const RecordChange& change : everyRecordFieldChanged()) {
        SCOPED_TRACE(testing::Message() << "field " << ++field);
        ConversationListOrderRecord changed = base;
        change(changed);
        EXPECT_NE(changed, base);
        EXPECT_NE(qHash(changed), qHash(base));
    }
}

// The summary takes the project name from its argument. Changing any one record field must give a
// different summary, so no field is dropped by the conversion.
TEST(ConversationSummaryTest, ARecordBecomesASummaryWithEveryField)
{
    const ConversationListOrderRecord base = sampleRecord();
    const ConversationSummary summary = conversationSummaryOf(base, u"Website"_s);
    EXPECT_EQ(summary.id, u"c1"_s);
    EXPECT_EQ(summary.projectName, u"Website"_s);
    // The record carries no raw title: its derived one stands for it.
    EXPECT_EQ(summary.rawTitle, u"Plan"_s);
    EXPECT_EQ(summary.conflictReason, u"edit"_s);

    int field = 0;
    for (const RecordChange& change : everyRecordFieldChanged()) {
        SCOPED_TRACE(testing::Message() << "field " << ++field);
        ConversationListOrderRecord changed = base;
        change(changed);
        EXPECT_NE(conversationSummaryOf(changed, u"Website"_s), summary);
    }
}

// An optional holding an empty QString is not the same as an absent one, in equality and in the
// hash.
TEST(ConversationListOrderRecordTest, AbsentAndEmptyOptionalsDiffer)
{
    ConversationListOrderRecord absent;
    ConversationListOrderRecord empty;
    empty.conflictReason = QString();
    EXPECT_NE(absent, empty);
    EXPECT_NE(qHash(absent), qHash(empty));
}

TEST(ScopeRecordsTest, EqualityAndHashAgree)
{
    const ConversationSidebarScopeCard card{u"c"_s, u"p"_s, u"Title"_s, u"preview"_s};
    ConversationSidebarScopeCard otherCard = card;
    EXPECT_EQ(card, otherCard);
    EXPECT_EQ(qHash(card), qHash(otherCard));
    otherCard.previewText = u"other"_s;
    EXPECT_NE(card, otherCard);

    const DialogQuickSearchScopeItem item{u"d"_s, u"text"_s};
    EXPECT_EQ(qHash(item), qHash(DialogQuickSearchScopeItem{u"d"_s, u"text"_s}));
    EXPECT_NE(item, (DialogQuickSearchScopeItem{u"d"_s, u"other"_s}));

    // Three items are inserted, but the two equal ones collapse, so the set holds two.
    const QSet<DialogQuickSearchScopeItem> items{item, item, {u"e"_s, u"text"_s}};
    EXPECT_EQ(items.size(), 2);
}

// Blank entries are dropped, but kept names are not trimmed or split. Input that is not a JSON
// array, is empty or is a null string gives an empty list.
TEST(DialogListItemTest, TagNamesFromJsonKeepEveryNameWholeAndDropBlankOnes)
{
    const std::pair<QString, QStringList> cases[] = {
        {uR"(["A","  ","b"])"_s, {u"A"_s, u"b"_s}},
        {u"[]"_s, {}},
        {QString(), {}},
        {uR"([" a "," b"])"_s, {u" a "_s, u" b"_s}},
        // A separator inside a name stays part of it.
        {uR"(["x||y","z"])"_s, {u"x||y"_s, u"z"_s}},
        {uR"(["Ärger","日本"])"_s, {u"Ärger"_s, u"日本"_s}},
        {u"not json"_s, {}},
        {uR"({"a":"b"})"_s, {}},
    };
    for (const auto& [json, expected] : cases) {
        SCOPED_TRACE(json.toStdString());
        EXPECT_EQ(DialogListItem::tagNamesFromJson(json), expected);
    }
}

TEST(EditorContextTest, StartingContexts)
{
    // A new dialog starts as a new draft with no original version, not persisted and with no
    // unsaved changes.
    EXPECT_EQ(EditorContext::forNewDialog(u"c"_s, u"new"_s),
              (EditorContext{u"c"_s, u"new"_s, EditorMode::newDraft, std::nullopt, false, false}));

    struct Case
    {
        QString status;
        qint64 version;
        EditorMode mode;
        std::optional<qint64> originalVersion;
    };
    // Only the first row opens in edit mode. A positive version is kept as the original even for a
    // rejected dialog, while versions 0 and -1 give none.
    const Case cases[] = {
        {DialogStatus::done, 3, EditorMode::editExistingDialog, 3},
        {DialogStatus::open, 0, EditorMode::newDraft, std::nullopt},
        {DialogStatus::rejected, 2, EditorMode::newDraft, 2},
        {u"done"_s, -1, EditorMode::newDraft, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        // Every opened dialog counts as persisted.
        EXPECT_EQ(EditorContext::forOpenedDialog(u"c"_s, u"d"_s, c.status, c.version),
                  (EditorContext{u"c"_s, u"d"_s, c.mode, c.originalVersion, false, true}));
    }
}

TEST(EditorContextTest, CopyWithReplacesOnlyWhatIsGiven)
{
    const EditorContext context{u"c"_s, u"d"_s, EditorMode::editExistingDialog, 4, false, true};

    EXPECT_EQ(context.copyWith({}), context);
    // Passing an empty optional clears the version, which is different from leaving the field out
    // as in copyWith({}).
    EXPECT_EQ(
        context.copyWith({.originalVersionNumber = std::optional<qint64>()}).originalVersionNumber,
        std::nullopt);
    EXPECT_EQ(context.copyWith({.originalVersionNumber = 5}).originalVersionNumber, 5);

    // Each given field replaces only itself; the rest come from the original.
    const EditorContext edited = context.copyWith({.hasUnsavedChanges = true});
    EXPECT_TRUE(edited.hasUnsavedChanges);
    EXPECT_EQ(edited.originalVersionNumber, 4);
    EXPECT_TRUE(edited.isPersisted);
    EXPECT_EQ(edited.mode, EditorMode::editExistingDialog);

    EXPECT_FALSE(context.copyWith({.isPersisted = false}).isPersisted);
    EXPECT_TRUE(context.isPersisted); // the original is untouched
}

TEST(ValueRecordsTest, SnapshotAndRevealSignalCompareByValue)
{
    const SavedDialogSnapshot snapshot{
        u"d"_s, u"text"_s, {{u"a.png"_s, u"attachments/a.png"_s, u"image/png"_s}}};
    SavedDialogSnapshot other = snapshot;
    EXPECT_EQ(snapshot, other);
    // Attachments compare member by member, so clearing one MIME type breaks equality.
    other.attachments[0].mimeType.reset();
    EXPECT_NE(snapshot, other);

    const ConversationRevealSignal signal{1, u"c"_s, ConversationRevealReason::autosaveActivityBump,
                                          1001};
    EXPECT_EQ(signal, (ConversationRevealSignal{1, u"c"_s, {}, 1001}));
    // Changing only the first member breaks equality.
    EXPECT_NE(signal, (ConversationRevealSignal{2, u"c"_s, {}, 1001}));
}

} // namespace
} // namespace vellora
