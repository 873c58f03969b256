#pragma once

#include <QByteArrayView>

// One entry per reader of outside input. Each hands the bytes to the code the program runs on
// what it reads from the network, from disk or from the clipboard, and returns once that code
// has accepted or refused them in the way it promises; a crash, a sanitizer report, an
// exception the reader does not promise or a broken invariant aborts. The fuzz targets and the
// corpus replay suite call the same entries.
namespace vellora::fuzz {

// The sync service's replies: pull pages, push results, sync state, the restore-reset steps and
// the error bodies of refusals.
void syncReplies(QByteArrayView input);
// A pulled page applied to a library, change by change, as the pull does.
void pullApply(QByteArrayView input);
// The account service's replies and error bodies, through the account client.
void accountReplies(QByteArrayView input);
// The release feed and its version strings.
void updateFeed(QByteArrayView input);
// JSON the program stored itself and reads back: preferences, markers, outbox fields.
void storedJson(QByteArrayView input);
// A backup archive: its check and its extraction into a temporary folder.
void backupZip(QByteArrayView input);
// A library file of arbitrary bytes, opened (and upgraded) as the library on a copy.
void libraryFile(QByteArrayView input);
// A search query or ECMAScript pattern, and a text searched with it.
void textSearch(QByteArrayView input);
// What a drop or paste hands to the program: file URLs and text.
void clipboardPayload(QByteArrayView input);

} // namespace vellora::fuzz
