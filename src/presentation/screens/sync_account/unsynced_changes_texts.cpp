/*
 * Builds the English sentences that confirmations about unsent local changes show, choosing
 * singular or plural wording from the count. notReachedServer is the shared opening sentence.
 * discardBody, lossBody and logoutBody each add their own second sentence after it, so the number
 * and the verb agree across all of them. lossTitle and lossConfirmLabel name the count on their
 * own.
 */
#include "presentation/screens/sync_account/unsynced_changes_texts.h"

namespace vellora::unsynced_changes_texts {
namespace {

// Formats the counted noun: 1 gives "1 local change" and 3 gives "3 local changes". Every count
// other than exactly 1 takes the plural, including zero and negative counts.
QString changes(int count)
{
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" local change") : QStringLiteral(" local changes"));
}

} // namespace

QString notReachedServer(int count)
{
    return changes(count) + (count == 1 ? QStringLiteral(" has not reached the server yet.")
                                        : QStringLiteral(" have not reached the server yet."));
}

QString discardBody(int count)
{
    const QString body =
        QStringLiteral("This removes the local library from this device and starts the app from "
                       "scratch.\nYou can then sign in to load your account data, or continue "
                       "with an empty workspace.");
    // With zero or a negative count the body only says what a discard does and names no changes.
    if (count <= 0)
        return body;
    // For count 2 this appends a blank line, "2 local changes have not reached the server yet."
    // and " They are not in your account data and go with this library."
    return body + QStringLiteral("\n\n") + notReachedServer(count) +
           (count == 1 ? QStringLiteral(" It is not in your account data and goes with this "
                                        "library.")
                       : QStringLiteral(" They are not in your account data and go with this "
                                        "library."));
}

QString lossTitle(int count)
{
    return QStringLiteral("Discard ") + QString::number(count) +
           (count == 1 ? QStringLiteral(" unsynced change?")
                       : QStringLiteral(" unsynced changes?"));
}

QString lossBody(int count)
{
    return notReachedServer(count) +
           (count == 1 ? QStringLiteral(" Discarding the local library deletes it for good: "
                                        "signing in again cannot bring it back.")
                       : QStringLiteral(" Discarding the local library deletes them for good: "
                                        "signing in again cannot bring them back."));
}

QString lossConfirmLabel(int count)
{
    return QStringLiteral("Discard ") + QString::number(count) +
           (count == 1 ? QStringLiteral(" change") : QStringLiteral(" changes"));
}

QString logoutBody(int count)
{
    return notReachedServer(count) +
           (count == 1 ? QStringLiteral(" It stays in this library and is sent once you log in "
                                        "again with this account.")
                       : QStringLiteral(" They stay in this library and are sent once you log "
                                        "in again with this account."));
}

} // namespace vellora::unsynced_changes_texts
