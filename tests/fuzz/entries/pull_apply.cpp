/*
 * Fuzz entry that reads an arbitrary body as a sync pull reply and applies the page to one library
 * shared across inputs. The reply is parsed and the page checked before any write. The page is
 * then applied inside a database transaction whose callback runs a foreign-key check and ends by
 * throwing RolledBack, which is caught like the JSON format, reply format and pull protocol
 * exceptions that mark a rejected input. The library is built on first use and released when the
 * application object goes.
 */
#include "fuzz_entries.h"
#include "fuzz_input.h"

#include "application/services/canonical_sync_snapshot_applier.h"
#include "application/services/local_sync_pull_service.h"
#include "core/logging/app_logger.h"
#include "core/utils/clock.h"
#include "core/utils/id_generator.h"
#include "core/utils/json_payload.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/media/attachment_storage_service.h"
#include "infrastructure/network/auth_session_records.h"
#include "infrastructure/network/http_client.h"
#include "infrastructure/network/sync_protocol_errors.h"
#include "infrastructure/network/sync_reply_readers.h"
#include "infrastructure/repositories/store_context.h"
#include "infrastructure/storage/app_storage_layout.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;

namespace vellora::fuzz {

namespace {

// One library for the whole run; each page is applied inside a transaction that is rolled back,
// so every input meets the same library.
struct PullLibrary
{
    // Declared first, so the folder exists before the database and storage use its paths and is
    // removed only after both.
    QTemporaryDir folder;
    SystemClock clock;
    IdGenerator ids;
    // A logger whose sink factory yields no sink and whose other callback ignores its text.
    AppLogger logger{[] { return std::shared_ptr<AppLogSink>(); },
                     [](const QString&) {
                     }};
    AppDatabase database{folder.filePath(u"data.sqlite"_s), clock};
    AttachmentStorageService storage{ids, AppStorageLayout(folder.path())};
};

std::unique_ptr<PullLibrary>& openPullLibrary()
{
    // Kept apart from pullLibrary so the post routine can reach and reset it.
    static std::unique_ptr<PullLibrary> library;
    return library;
}

// Closes with the application object, whose threads the database uses.
PullLibrary& pullLibrary()
{
    std::unique_ptr<PullLibrary>& library = openPullLibrary();
    if (!library) {
        library = std::make_unique<PullLibrary>();
        // Registered once, with the first build; qAddPostRoutine runs it while QCoreApplication is
        // being destroyed.
        qAddPostRoutine([] { openPullLibrary().reset(); });
    }
    return *library;
}

// Thrown only to leave the transaction; a type of its own cannot be mistaken for an error raised
// by the code under test.
struct RolledBack
{};

} // namespace

void pullApply(QByteArrayView bytes)
{
    const FuzzInput input = FuzzInput::split(bytes);
    HttpResponse reply;
    // Fixed at 200 so the body alone decides what is read.
    reply.statusCode = 200;
    reply.body = input.payload;
    PullLibrary& library = pullLibrary();
    const StoreContext context(library.database, library.clock);
    try {
        const SyncPullResponse page =
            readSyncPullReply(reply, QUrl(u"https://sync.example.test/v1/sync/pull"_s));
        checkSyncPullPage(page, 0);
        library.database.connection().transaction([&] {
            (void)applySyncPullPage(context, {library.storage, library.ids, library.logger},
                                    u"account-1"_s, {u"device-1"_s, u"Laptop"_s}, 0, page);
            // Whatever the page held, the library's rows still point at rows that exist.
            const auto orphans = library.database.connection().selectValue<qint64>(
                u"SELECT count(*) FROM pragma_foreign_key_check"_s);
            // A missing count is taken as zero; one row pointing at an absent parent gives a count
            // of 1 and fails the input.
            require(orphans.value_or(0) == 0, "a pulled page left rows without their parent");
            // Thrown after the check on every path, so the callback never returns normally.
            throw RolledBack{};
        });
    } catch (const RolledBack&) {
    } catch (const JsonFormatException&) {
    } catch (const ReplyFormatException&) {
    } catch (const SyncPullProtocolException&) {
    }
}

} // namespace vellora::fuzz
