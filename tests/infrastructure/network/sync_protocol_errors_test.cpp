/*
 * Checks how a refused sync reply's status and JSON body become one named protocol error, what
 * each named error reports, and how a refusal with no named error falls back to a generic request
 * failure. Each case passes a body, URI and status to syncProtocolExceptionFromResponseBody and
 * gets an optional variant back. Small std::visit helpers read the code, message and text from
 * whichever alternative is held, and the Named enum lets a row state which alternative it expects.
 * The last tests cover the fixed texts of errors built directly, duration formatting and
 * throwSyncRefusal.
 */
#include "infrastructure/network/sync_protocol_errors.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace vellora {
namespace {

// Order after none must follow the alternative order of SyncProtocolError, because nameOf turns
// variant index i into enumerator i + 1; reordering either side shifts every expected name.
enum class Named
{
    none,
    authContextMismatch,
    legalAcceptanceRequired,
    restoreBaselineIncomplete,
    generationMismatch,
    restoreInProgress,
    clientUpdateRequired,
};

// An empty optional gives none; index 0 gives authContextMismatch, index 1
// legalAcceptanceRequired, and so on down the enum.
Named nameOf(const std::optional<SyncProtocolError>& error)
{
    return error ? Named(error->index() + 1) : Named::none;
}

// The generic lambda is instantiated for every alternative, so each one must provide code(),
// message() and what().
std::optional<QString> codeOf(const SyncProtocolError& error)
{
    return std::visit([](const auto& e) { return e.code(); }, error);
}

std::optional<QString> messageOf(const SyncProtocolError& error)
{
    return std::visit([](const auto& e) { return e.message(); }, error);
}

std::string textOf(const SyncProtocolError& error)
{
    return std::visit([](const auto& e) { return std::string(e.what()); }, error);
}

// Shared request URI; its text is what the expected what() strings below show after " at ".
const QUrl pushUri(u"https://sync.example/api/v1/sync/push"_s);

// Rows are grouped by the rule they exercise; each expects a name and, where one is named, the
// code and message carried as received.
TEST(SyncProtocolErrorsTest, AnErrorBodyChoosesItsErrorByTheFirstRuleThatHolds)
{
    // code and message default to empty, so a row that leaves them out expects the named error to
    // carry neither.
    const struct
    {
        int status;
        QByteArray body;
        Named named;
        std::optional<const char*> code = {};
        std::optional<const char*> message = {};
    } cases[] = {
        // Codes compare trimmed and in any case, but keep their text as received.
        {403, R"({"errorCode":" AUTH_CONTEXT_MISMATCH "})", Named::authContextMismatch,
         "AUTH_CONTEXT_MISMATCH"},
        // Two codes choose their error only with their own status.
        {401, R"({"errorCode":"auth_context_mismatch"})", Named::none},
        {428, R"({"errorCode":"auth_context_mismatch"})", Named::none},
        {403, R"({"errorCode":"legal_acceptance_required"})", Named::none},
        {428, R"({"errorCode":"legal_acceptance_required","message":"accept"})",
         Named::legalAcceptanceRequired, "legal_acceptance_required", "accept"},
        {403, R"({"errorCode":"legal_acceptance_required","requiredAction":"wait_or_reset"})",
         Named::restoreInProgress, "legal_acceptance_required"},
        // The first rule wins over later ones.
        {403, R"({"errorCode":"auth_context_mismatch","requiredAction":"reset_local_library"})",
         Named::authContextMismatch, "auth_context_mismatch"},
        {500, R"({"error":"Restore_Baseline_Incomplete","requiredAction":"reset_local_library"})",
         Named::restoreBaselineIncomplete, "Restore_Baseline_Incomplete"},
        // Codes are taken from the first key holding a non-blank text.
        {409, R"({"errorCode":5,"error":"restore_in_progress"})", Named::restoreInProgress,
         "restore_in_progress"},
        {409, R"({"errorCode":"  ","error":null,"code":"restore_in_progress"})",
         Named::restoreInProgress, "restore_in_progress"},
        {409, R"({"error_code":"restore_in_progress","errorMessage":" ","message":" later "})",
         Named::restoreInProgress, "restore_in_progress", "later"},
        {409, R"({"errorCode":"restore_in_progress","errorMessage":"first","message":"later"})",
         Named::restoreInProgress, "restore_in_progress", "first"},
        {409, R"({"requiredAction":"wait_or_reset"})", Named::restoreInProgress},
        {409, R"({"requiredAction":"RESTORE_IN_PROGRESS"})", Named::restoreInProgress},
        {409, R"({"errorCode":"sync_generation_mismatch"})", Named::generationMismatch,
         "sync_generation_mismatch"},
        {409, R"({"errorCode":"sync_generation_required"})", Named::generationMismatch,
         "sync_generation_required"},
        {409,
         R"({"errorCode":"sync_generation_required","requiredAction":"client_update_required"})",
         Named::clientUpdateRequired, "sync_generation_required"},
        {426, R"({"errorCode":"client_update_required"})", Named::clientUpdateRequired,
         "client_update_required"},
        {409, R"({"errorCode":"sync_generation_required","requiredAction":"wait_or_reset"})",
         Named::generationMismatch, "sync_generation_required"},
        // Nothing to name: the caller falls back to its own text.
        {409, R"({"errorCode":"conflict","requiredAction":"retry"})", Named::none},
        {409, R"([{"errorCode":"restore_in_progress"}])", Named::none},
        {409, "", Named::none},
        {409, "   ", Named::none},
        {409, R"({"errorCode":"restore_in_progress")", Named::none},
        {502, "<html><body>Bad gateway</body></html>", Named::none},
        {409, "{\"errorCode\":\"restore_in_progress\",\"message\":\"caf\xE9\"}", Named::none},
    };
    // Status and body are both traced so a failing row can be told apart from the others.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.status);
        SCOPED_TRACE(row.body.toStdString());
        const std::optional<SyncProtocolError> error =
            syncProtocolExceptionFromResponseBody(row.body, pushUri, row.status);
        // ASSERT returns from the whole test on a wrong name, so later rows are not checked once
        // one fails.
        ASSERT_EQ(nameOf(error), row.named);
        // A row that names nothing has no error object to read a code or message from.
        if (!error)
            continue;
        // Turns an unset row field into nullopt, so it compares equal to an error whose code or
        // message is absent.
        const auto text = [](std::optional<const char*> value) {
            return value ? std::optional<QString>(QString::fromUtf8(*value)) : std::nullopt;
        };
        EXPECT_EQ(codeOf(*error), text(row.code));
        EXPECT_EQ(messageOf(*error), text(row.message));
    }
}

TEST(SyncProtocolErrorsTest, GenerationMismatchKeepsWhatTheServerNamed)
{
    // The unknown code "moved" is still named a generation mismatch here, and its text is kept as
    // the code.
    const auto error = syncProtocolExceptionFromResponseBody(
        R"({"errorCode":"moved","requiredAction":" Reset_Local_Library ",
            "currentGenerationId":" g-9 ","restoreId":"r-1","errorMessage":"reset"})",
        pushUri, 409);
    ASSERT_EQ(nameOf(error), Named::generationMismatch);
    const auto& mismatch = std::get<SyncGenerationMismatchException>(*error);
    // Generation id and required action come back trimmed but keep their case.
    EXPECT_EQ(mismatch.currentGenerationId(), u"g-9"_s);
    EXPECT_EQ(mismatch.requiredAction(), u"Reset_Local_Library"_s);
    EXPECT_EQ(mismatch.restoreId(), u"r-1"_s);
    EXPECT_EQ(mismatch.code(), u"moved"_s);
    EXPECT_EQ(mismatch.message(), u"reset"_s);
    EXPECT_EQ(mismatch.statusCode(), 409);
    EXPECT_EQ(mismatch.uri(), pushUri);
    // The text holds the request URI and the trimmed generation id and ends with a full stop.
    EXPECT_STREQ(mismatch.what(), "sync generation mismatch at "
                                  "https://sync.example/api/v1/sync/push; current generation is "
                                  "g-9.");

    const auto required = syncProtocolExceptionFromResponseBody(
        R"({"errorCode":"sync_generation_required"})", pushUri, 409);
    // With no currentGenerationId in the body the getter gives a null QString rather than failing.
    EXPECT_EQ(std::get<SyncGenerationMismatchException>(*required).currentGenerationId(),
              QString());

    // Raised without a reply: no URI, so no " at " part.
    const SyncGenerationMismatchException withoutReply(
        {.currentGenerationId = {}, .requiredAction = u"sync_generation_required"_s});
    // An empty generation id still prints, so the text ends in "is .".
    EXPECT_STREQ(withoutReply.what(), "sync generation mismatch; current generation is .");
    // statusCode() and code() are optionals that stay empty when no reply built the error.
    EXPECT_FALSE(withoutReply.statusCode());
    EXPECT_FALSE(withoutReply.code());
}

// Each named error's what() is its own phrase plus " at <uri>." using the URI exactly as given.
TEST(SyncProtocolErrorsTest, EachErrorHasItsTextForm)
{
    // The %20 escape and the query must survive into the text unchanged.
    const QUrl uri(u"https://sync.example/sync/restore-reset/r%201/baseline?x=1"_s);
    // Dereferences the optional, so every body passed here must name an error.
    const auto textFor = [&](const char* body, int status) {
        return textOf(*syncProtocolExceptionFromResponseBody(body, uri, status));
    };
    const std::string at = " at https://sync.example/sync/restore-reset/r%201/baseline?x=1.";
    EXPECT_EQ(textFor(R"({"error":"auth_context_mismatch"})", 403),
              "sync auth context mismatch" + at);
    EXPECT_EQ(textFor(R"({"error":"legal_acceptance_required"})", 428),
              "sync legal acceptance required" + at);
    EXPECT_EQ(textFor(R"({"error":"restore_baseline_incomplete"})", 409),
              "restore baseline is incomplete" + at);
    EXPECT_EQ(textFor(R"({"error":"restore_in_progress"})", 409),
              "sync restore is in progress" + at);
    // client_update_required names its error under 409 too, not just under 426 as in the table
    // above.
    EXPECT_EQ(textFor(R"({"error":"client_update_required"})", 409),
              "sync client update required" + at);
    EXPECT_EQ(std::get<SyncLegalAcceptanceRequiredException>(
                  *syncProtocolExceptionFromResponseBody(R"({"error":"legal_acceptance_required"})",
                                                         uri, 428))
                  .statusCode(),
              428);

    // Pull page errors prefix the given reason with "invalid sync pull page: ".
    EXPECT_STREQ(
        SyncPullProtocolException(u"hasMore cannot be true when no changes were returned"_s).what(),
        "invalid sync pull page: hasMore cannot be true when no changes were returned");
    // Hours are not padded, minutes and seconds are two digits, and six fractional digits follow:
    // 1h + 2min + 3500ms gives 1:02:03.500000.
    EXPECT_EQ(formatSyncDuration(10s), u"0:00:10.000000"_s);
    EXPECT_EQ(formatSyncDuration(1h + 2min + 3500ms), u"1:02:03.500000"_s);
    // Without a URI the timeout text stops after the duration, with no " at " and no full stop.
    EXPECT_STREQ(SyncTimeoutException(20s, std::nullopt).what(),
                 "request timed out after 0:00:20.000000");
}

// A named body is thrown as its named error; anything else becomes SyncRequestFailedError carrying
// the caller's label, the status and the URI.
TEST(SyncProtocolErrorsTest, ARefusalWithoutANamedErrorFallsBackToTheStatusAndUri)
{
    EXPECT_THROW(
        throwSyncRefusal(R"({"error":"restore_in_progress"})", pushUri, 409, u"sync push"_s),
        SyncRestoreInProgressException);
    try {
        // auth_context_mismatch names its error only under 403, so under 401 it falls back to the
        // generic failure, which counts as a permanent refusal.
        throwSyncRefusal(R"({"errorCode":"auth_context_mismatch"})", pushUri, 401, u"sync push"_s);
    } catch (const SyncRequestFailedError& error) {
        // The fallback text has no trailing full stop, unlike the named errors.
        EXPECT_STREQ(error.what(),
                     "sync push failed with HTTP 401 at https://sync.example/api/v1/sync/push");
        EXPECT_EQ(error.statusCode(), 401);
        EXPECT_TRUE(error.isPermanentRefusal());
    }
    try {
        // A 429 falls back too but is not treated as a permanent refusal.
        throwSyncRefusal(R"({"errorCode":"rate_limited"})", pushUri, 429, u"sync push"_s);
    } catch (const SyncRequestFailedError& error) {
        EXPECT_EQ(error.statusCode(), 429);
        EXPECT_FALSE(error.isPermanentRefusal());
    }
}

} // namespace
} // namespace vellora
