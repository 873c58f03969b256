// Two devices of one account: two real programs, each with its own per-user folders, desktop and
// session bus, syncing through the tests' sync service, driven as their users would drive them.
// What one device writes must reach the other, also while the other has it open.

#include "e2e_test.h"
#include "synced_program_fixture.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace vellora::e2e {
namespace {

// The composer's name on a screen reader while it edits a prompt not yet done.
const QString composerName = u"Write the next prompt fragment\u2026"_s;
const QString taskTitle = u"Shared plan"_s;

class TwoDevicesE2eTest : public E2eTest
{
protected:
    // Whether any commit on the service carries `text`.
    static bool serviceHolds(const test::FakeSyncService& service, const QString& text)
    {
        const std::string wanted = text.toStdString();
        for (const nlohmann::ordered_json& commit : service.commits()) {
            if (commit.dump().find(wanted) != std::string::npos)
                return true;
        }
        return false;
    }

    // Presses Sync now and waits until the run has ended: its toast shows.
    static bool syncNow(const VelloraSession& session)
    {
        const std::optional<AccessibleNode> button =
            session.waitForAccessible(u"Sync now"_s, accessible_role::pushButton);
        if (!button || !session.click(*button))
            return false;
        static const QRegularExpression ended(u"^(Synced|Pulled|You're up to date)"_s);
        return session.waitUntil([&] {
            for (const AccessibleNode& node : session.accessibility().findAll({})) {
                if (ended.match(node.name()).hasMatch())
                    return true;
            }
            return false;
        });
    }

    // Waits until the service holds `text` as the device's automatic sync sends it; presses Sync
    // now when it takes long (the autosave may not have run yet when a run started).
    static bool sendUntilHeld(const VelloraSession& session, const test::FakeSyncService& service,
                              const QString& text)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (session.waitUntil([&] { return serviceHolds(service, text); },
                                  std::chrono::milliseconds(5000)))
                return true;
            syncNow(session);
        }
        return serviceHolds(service, text);
    }

    // The composer, clicked into, with the caret at the end of its text.
    static std::optional<AccessibleNode> focusComposerAtEnd(const VelloraSession& session)
    {
        std::optional<AccessibleNode> composer =
            session.waitForAccessible(composerName, accessible_role::text);
        if (!composer || !session.click(*composer) ||
            !session.waitUntil([&] { return composer->isFocused(); }))
            return std::nullopt;
        session.keys(u"ctrl+End"_s);
        return composer;
    }

    static bool composerShows(const AccessibleNode& composer, const QString& text)
    {
        return composer.text().value_or(QString()) == text;
    }
};

TEST_F(TwoDevicesE2eTest, AnEditPulledIntoTheOpenPromptReachesTheComposerAndTheNextKeyKeepsIt)
{
    TwoSyncedDevices devices;
    VelloraSession& a = devices.a();
    VelloraSession& b = devices.b();

    // Device A writes a task with a prompt and sends it.
    const std::optional<AccessibleNode> newTask =
        a.waitForAccessible(u"New task"_s, accessible_role::pushButton);
    ASSERT_TRUE(newTask && a.click(*newTask));
    ASSERT_TRUE(a.waitForAccessible(u"Title"_s, accessible_role::text));
    a.type(taskTitle);
    a.keys(u"Return"_s);
    ASSERT_TRUE(a.waitForAccessible(taskTitle, accessible_role::listItem));
    const std::optional<AccessibleNode> composerA = focusComposerAtEnd(a);
    ASSERT_TRUE(composerA);
    const QString fromA = u"Plan from A."_s;
    a.type(fromA);
    ASSERT_TRUE(a.waitUntil([&] { return composerShows(*composerA, fromA); }));
    ASSERT_TRUE(sendUntilHeld(a, devices.service(), fromA));

    // Device B pulls it and opens it.
    ASSERT_TRUE(syncNow(b));
    const std::optional<AccessibleNode> tile =
        b.waitForAccessible(taskTitle, accessible_role::listItem);
    ASSERT_TRUE(tile && b.click(*tile));
    const std::optional<AccessibleNode> composerB = focusComposerAtEnd(b);
    ASSERT_TRUE(composerB);
    ASSERT_TRUE(b.waitUntil([&] { return composerShows(*composerB, fromA); }))
        << composerB->text().value_or(QString()).toStdString();

    // B adds a sentence and sends it while A still has the prompt open.
    const QString withB = fromA + u" Edit from B."_s;
    b.type(u" Edit from B."_s);
    ASSERT_TRUE(b.waitUntil([&] { return composerShows(*composerB, withB); }));
    ASSERT_TRUE(sendUntilHeld(b, devices.service(), withB));

    // A pulls: its open composer shows B's sentence, and A's next words keep it.
    ASSERT_TRUE(syncNow(a));
    EXPECT_TRUE(a.waitUntil([&] { return composerShows(*composerA, withB); }))
        << composerA->text().value_or(QString()).toStdString();
    a.screenshot(u"pulled-into-the-composer"_s);
    ASSERT_TRUE(focusComposerAtEnd(a));
    const QString withBoth = withB + u" And A."_s;
    a.type(u" And A."_s);
    ASSERT_TRUE(a.waitUntil([&] { return composerShows(*composerA, withBoth); }))
        << composerA->text().value_or(QString()).toStdString();
    ASSERT_TRUE(sendUntilHeld(a, devices.service(), withBoth));

    // And B, still on the prompt, ends with the same text.
    ASSERT_TRUE(syncNow(b));
    EXPECT_TRUE(b.waitUntil([&] { return composerShows(*composerB, withBoth); }))
        << composerB->text().value_or(QString()).toStdString();
    b.screenshot(u"both-edits-kept"_s);
}

} // namespace
} // namespace vellora::e2e
