/*
 * Tests for two drawer commands. UpdateCheckCommand asks an update service for a check and shows a
 * checking toast. It then replaces that toast with a result toast, starts the update, or shows
 * nothing. DrawerProjectCommands asks dialog flows which project to rename or delete, applies the
 * change through project operations and reports it with a toast. Both are driven by fakes: a
 * manual clock for toast timing, a scripted update service, scripted dialogs, and operations that
 * throw on request. Results arrive through futures, so each test drains events before looking at
 * toasts or data.
 */
#include "app/app_command_toasts.h"
#include "presentation/screens/workspace_drawer/drawer_project_commands.h"
#include "presentation/screens/workspace_drawer/update_check_command.h"

#include "app/app_toast_controller.h"
#include "application/services/editor_test_support.h"
#include "support/fake_update_service.h"
#include "support/future_wait.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// The program's toast controller on a clock the test moves, as the commands see it.
struct ToastFixture
{
    test::ManualClock clock;
    // Declared after the clock and before the toasts, because each member is built from the one
    // above it.
    AppToastController controller{clock};
    AppCommandToasts toasts{controller};

    QString shownText() const
    {
        // An empty string stands for no toast, so tests can compare text without first checking
        // that a toast exists.
        return controller.current() ? controller.current()->message : QString();
    }
    std::optional<AppToastTone> shownTone() const
    {
        return controller.current() ? std::optional(controller.current()->tone) : std::nullopt;
    }
};

// --- Update check ---------------------------------------------------------------------------

class UpdateCheckCommandTest : public ::testing::Test
{
protected:
    // Builds a fresh command on each call, destroying any previous one; the options go straight to
    // its constructor.
    UpdateCheckCommand& command(UpdateCheckCommand::Options options = {})
    {
        m_command = std::make_unique<UpdateCheckCommand>(service, toast.toasts, std::move(options));
        return *m_command;
    }
    // The fake's answer settles the pending check, and draining events lets the command's
    // continuation run.
    void answer(UpdateCheckResult result)
    {
        service.answer(std::move(result));
        test::drainEvents();
    }

    ToastFixture toast;
    test::FakeUpdateService service;
    // Declared last so it is destroyed before the service and toasts it was built with.
    std::unique_ptr<UpdateCheckCommand> m_command;
};

TEST_F(UpdateCheckCommandTest, aBuildThatCannotUpdateSaysSoWithoutChecking)
{
    const std::pair<UpdateServiceStatus, const char*> cases[] = {
        {UpdateServiceStatus::unsupportedPlatform,
         "Automatic updates are not available for this platform."},
        {UpdateServiceStatus::unsupportedInstallType,
         "Update checks are only available in AppImage builds."},
        {UpdateServiceStatus::notConfigured, "Updates are not configured for this build."},
        {UpdateServiceStatus::disabledForBuild, "Updates are disabled for this build."},
        {UpdateServiceStatus::invalidConfiguration,
         "Updates are not configured correctly for this build."},
    };
    for (const auto& [status, text] : cases) {
        SCOPED_TRACE(text);
        // Each status other than ready makes the command show a toast and return without calling
        // the service.
        service.m_status = status;
        QStringList shown;
        // Records every text the controller shows during run, proving there is a single info toast
        // and no checking toast before it.
        const QMetaObject::Connection watch =
            QObject::connect(&toast.controller, &AppToastController::changed, &toast.controller,
                             [&] { shown << toast.shownText(); });
        command().run();
        // Disconnected before the next iteration so this lambda does not collect that iteration's
        // toasts.
        QObject::disconnect(watch);
        EXPECT_EQ(shown, QStringList{QString::fromLatin1(text)});
        EXPECT_EQ(toast.shownTone(), AppToastTone::info);
        EXPECT_EQ(service.checkCount(), 0);
        EXPECT_FALSE(m_command->isChecking());
    }
}

TEST_F(UpdateCheckCommandTest, checkingToastStaysForAMinuteThenTheResultReplacesIt)
{
    command().run();
    // A check started by run passes true to the service.
    EXPECT_EQ(service.m_checkFlags, std::vector<bool>{true});
    EXPECT_EQ(toast.shownText(), u"Checking for updates..."_s);
    // One millisecond short of a minute, the checking toast is still up.
    toast.clock.advance(59'999);
    EXPECT_EQ(toast.shownText(), u"Checking for updates..."_s);

    answer(test::outcomeOnly(UpdateCheckOutcome::upToDate));
    EXPECT_EQ(toast.shownText(), u"You're up to date."_s);
    EXPECT_EQ(toast.shownTone(), AppToastTone::info);
    EXPECT_FALSE(m_command->isChecking());
}

TEST_F(UpdateCheckCommandTest, checkingToastEndsAfterSixtySecondsOfAStuckCheck)
{
    command().run();
    // At exactly 60 000 ms the toast is gone, yet the check is still pending.
    toast.clock.advance(60'000);
    EXPECT_FALSE(toast.controller.current());
    EXPECT_TRUE(m_command->isChecking());
}

TEST_F(UpdateCheckCommandTest, anOfferLeavesNoToastForTheBannerToShowIt)
{
    command().run();
    // An offer clears the checking toast and shows nothing in its place.
    answer(test::offerOf("2.0.0"));
    EXPECT_FALSE(toast.controller.current());
}

TEST_F(UpdateCheckCommandTest, aFailedCheckIsAnErrorToast)
{
    command().run();
    answer(test::outcomeOnly(UpdateCheckOutcome::checkFailed));
    EXPECT_EQ(toast.shownText(), u"Could not check for updates. Please try again."_s);
    EXPECT_EQ(toast.shownTone(), AppToastTone::error);
}

// A service whose check throws before it returns a future, or fails once it is awaited.
class FailingUpdateService final : public UpdateService
{
public:
    UpdateServiceStatus status() const override { return UpdateServiceStatus::ready; }
    QFuture<UpdateCheckResult> checkForUpdates(bool) override
    {
        // Throwing here makes the failure happen synchronously, inside run.
        if (throwAtOnce)
            throw std::runtime_error("offline");
        // Otherwise the check returns a future that stays pending until the test sets an exception
        // on it.
        pending.start();
        return pending.future();
    }
    QFuture<UpdateCheckResult> startUpdate(bool) override { return {}; }
    QFuture<void> prepare() override { return QtFuture::makeReadyFuture(); }

    bool throwAtOnce = true;
    QPromise<UpdateCheckResult> pending;
};

TEST_F(UpdateCheckCommandTest, aCheckThatThrowsAtOnceOrLaterCountsAsFailed)
{
    for (const bool atOnce : {true, false}) {
        SCOPED_TRACE(atOnce);
        // Clears the previous iteration's toast so each iteration is judged on its own.
        toast.controller.clear();
        FailingUpdateService failing;
        failing.throwAtOnce = atOnce;
        // Declared after the local service, so it is destroyed before that service at the end of
        // each iteration.
        UpdateCheckCommand check(failing, toast.toasts, {});
        check.run();
        if (!atOnce) {
            // The later failure comes through the future, which must be finished before events are
            // drained.
            failing.pending.setException(std::make_exception_ptr(std::runtime_error("offline")));
            failing.pending.finish();
            test::drainEvents();
        }
        EXPECT_EQ(toast.shownText(), u"Could not check for updates. Please try again."_s);
        EXPECT_EQ(toast.shownTone(), AppToastTone::error);
        EXPECT_FALSE(check.isChecking());
    }
}

TEST_F(UpdateCheckCommandTest, aSecondCheckDuringOneDoesNothing)
{
    command().run();
    // The toast id ties the toast to this run, so the test can show that the second run leaves it
    // as it was.
    const int checkingId = toast.controller.current()->id;
    m_command->run();
    EXPECT_EQ(service.checkCount(), 1);
    EXPECT_EQ(toast.controller.current()->id, checkingId);
}

TEST_F(UpdateCheckCommandTest, aNewerToastIsLeftAloneWhenTheCheckEnds)
{
    command().run();
    // A toast shown after the checking one must survive the result, which removes only its own
    // toast.
    toast.controller.show(u"Copied"_s);
    answer(test::offerOf("2.0.0"));
    EXPECT_EQ(toast.shownText(), u"Copied"_s);
}

TEST_F(UpdateCheckCommandTest, aScreenGoneDuringTheCheckShowsNoResultAndTakesItsToastAfterTheFrame)
{
    command().run();
    m_command.reset();
    // The frame being drawn still shows it.
    EXPECT_EQ(toast.shownText(), u"Checking for updates..."_s);
    // The checking toast disappears only once events are drained, not during the command's
    // destruction.
    test::drainEvents();
    EXPECT_FALSE(toast.controller.current());

    // A result that arrives for the destroyed command shows nothing.
    service.answer(test::outcomeOnly(UpdateCheckOutcome::upToDate));
    test::drainEvents();
    EXPECT_FALSE(toast.controller.current());
}

TEST_F(UpdateCheckCommandTest, aSelfInstallingUpdateStartsOnlyWhenConfirmed)
{
    for (const bool confirmed : {false, true}) {
        SCOPED_TRACE(confirmed);
        service.m_startFlags.clear();
        int asked = 0;
        // The confirmation callback is asked once per offer, and the value of its future decides
        // whether startUpdate runs.
        command({.selfInstalling = true,
                 .confirmStartUpdate =
                     [&asked, confirmed] {
                         ++asked;
                         return QtFuture::makeReadyFuture(confirmed);
                     }})
            .run();
        // An updateAvailable result with its second field left empty.
        answer({UpdateCheckOutcome::updateAvailable, std::nullopt});
        EXPECT_EQ(asked, 1);
        // Only a confirmed run starts the update, and it passes true to the service.
        EXPECT_EQ(service.m_startFlags, confirmed ? std::vector<bool>{true} : std::vector<bool>{});
        // "started" has nothing to say; the checking toast is gone either way.
        EXPECT_FALSE(toast.controller.current());
    }
}

// --- Project rename and deletion ------------------------------------------------------------

// Answers the dialogs as the test says and keeps what they were asked with.
class ScriptedProjectFlows final : public DrawerProjectFlows
{
public:
    QFuture<std::optional<ProjectRenameChoice>>
    askRename(const std::optional<QString>& initialProjectId,
              const std::vector<Project>& projects) override
    {
        // Records what the command passed, so tests can check the preselected project and the
        // offered names.
        renameInitial = initialProjectId;
        offered = namesOf(projects);
        return QtFuture::makeReadyFuture(renameAnswer);
    }
    QFuture<std::optional<Project>> askDeletion(const std::vector<Project>& projects) override
    {
        offered = namesOf(projects);
        // Answers with the offered project whose id equals deletionAnswer; if several match, the
        // last one wins, and if none match, no project is returned.
        std::optional<Project> chosen;
        for (const Project& project : projects) {
            if (project.id == deletionAnswer)
                chosen = project;
        }
        return QtFuture::makeReadyFuture(chosen);
    }

    static QStringList namesOf(const std::vector<Project>& projects)
    {
        QStringList names;
        for (const Project& project : projects)
            names << project.name;
        return names;
    }

    std::optional<ProjectRenameChoice> renameAnswer;
    QString deletionAnswer;
    std::optional<QString> renameInitial;
    QStringList offered;
};

// The real operations, made to fail on request.
class FailableProjectOperations final : public DrawerProjectOperations
{
public:
    // Wraps real operations. Reads pass straight through. The two writes throw before reaching the
    // real operations when failing is set, so a failed change leaves the data as it was.
    explicit FailableProjectOperations(DrawerProjectOperations& real)
        : m_real(real)
    {}
    std::vector<Project> listProjects() const override { return m_real.listProjects(); }
    Project defaultProject() const override { return m_real.defaultProject(); }
    std::optional<QString> projectFilter() const override { return m_real.projectFilter(); }
    std::optional<ProjectRenameResult> renameProject(const QString& id,
                                                     const QString& name) override
    {
        if (failing)
            throw std::runtime_error("disk is full");
        return m_real.renameProject(id, name);
    }
    std::optional<ProjectDeletionResult> deleteProject(const QString& id) override
    {
        if (failing)
            throw std::runtime_error("disk is full");
        return m_real.deleteProject(id);
    }

    bool failing = false;

private:
    // Must outlive this wrapper; the fixture declares the real operations before the wrapper.
    DrawerProjectOperations& m_real;
};

class DrawerProjectCommandsTest : public test::EditorTest
{
protected:
    DrawerProjectCommandsTest()
    {
        makeEditor(false);
        editor->initialize();
        real = std::make_unique<EditorProjectOperations>(projects, *editor);
        operations = std::make_unique<FailableProjectOperations>(*real);
        // The screen callbacks record into the fixture's lists, and isShown reads the shown flag,
        // which a test can clear to act as a closed screen.
        commands = std::make_unique<DrawerProjectCommands>(
            *operations, flows, toast.toasts,
            DrawerProjectScreen{
                .isShown = [this] { return shown; },
                .forgetPreviousProject = [this](const QString& id) { forgotten << id; },
                .showProject = [this](const QString& id) { shownProjects << id; },
            });
    }

    std::unique_ptr<EditorProjectOperations> real;
    std::unique_ptr<FailableProjectOperations> operations;
    ScriptedProjectFlows flows;
    ToastFixture toast;
    bool shown = true;
    QStringList forgotten;
    QStringList shownProjects;
    // Declared last so it is destroyed before the operations, flows and toasts it references.
    std::unique_ptr<DrawerProjectCommands> commands;
};

TEST_F(DrawerProjectCommandsTest, onlyTheUsersOwnProjectsAreOffered)
{
    addProject(u"pa"_s, u"Alpha"_s);
    editor->setProjectFilter(u"pa"_s);
    commands->renameProject();
    test::drainEvents();
    // Alpha is offered first, followed by the existing Project.
    EXPECT_EQ(flows.offered, QStringList({u"Alpha"_s, u"Project"_s}));
    // The current project filter becomes the rename dialog's preselected project.
    EXPECT_EQ(flows.renameInitial, u"pa"_s);

    commands->deleteProject();
    test::drainEvents();
    EXPECT_EQ(flows.offered, QStringList({u"Alpha"_s, u"Project"_s}));
    // With deletionAnswer left unset, nothing is deleted and no toast appears.
    EXPECT_FALSE(toast.controller.current());
}

TEST_F(DrawerProjectCommandsTest, renameToastsOldAndNewNameAndAnUnchangedNameNothing)
{
    addProject(u"pa"_s, u"Alpha"_s);
    flows.renameAnswer = ProjectRenameChoice{u"pa"_s, u"Beta"_s};
    commands->renameProject();
    test::drainEvents();
    EXPECT_EQ(toast.shownText(), u"Renamed Alpha to Beta."_s);
    EXPECT_EQ(toast.shownTone(), AppToastTone::success);
    EXPECT_EQ(projects.getById(u"pa"_s)->name, u"Beta"_s);

    toast.controller.clear();
    // After trimming, "  Beta " matches the current name, so no toast is shown.
    flows.renameAnswer = ProjectRenameChoice{u"pa"_s, u"  Beta "_s};
    commands->renameProject();
    test::drainEvents();
    EXPECT_FALSE(toast.controller.current());
}

TEST_F(DrawerProjectCommandsTest, deletingTheShownProjectMovesTheWorkspaceToTheDefaultProject)
{
    addProject(u"pa"_s, u"Alpha"_s);
    editor->setProjectFilter(u"pa"_s);
    flows.deletionAnswer = u"pa"_s;
    commands->deleteProject();
    test::drainEvents();
    // Deleting the project the filter points at sends the workspace to the default project id and
    // forgets the deleted id.
    EXPECT_EQ(shownProjects, QStringList{u"project_no_project"_s});
    EXPECT_EQ(forgotten, QStringList{u"pa"_s});
    EXPECT_EQ(toast.shownText(), u"Deleted Alpha."_s);
    EXPECT_EQ(toast.shownTone(), AppToastTone::success);
}

TEST_F(DrawerProjectCommandsTest, deletingAnotherProjectLeavesTheWorkspaceWhereItIs)
{
    addProject(u"pa"_s, u"Alpha"_s);
    // The filter points at a different project, so deleting pa never calls showProject.
    editor->setProjectFilter(u"p1"_s);
    flows.deletionAnswer = u"pa"_s;
    commands->deleteProject();
    test::drainEvents();
    EXPECT_TRUE(shownProjects.isEmpty());
    EXPECT_EQ(toast.shownText(), u"Deleted Alpha."_s);
}

TEST_F(DrawerProjectCommandsTest, aFailingChangeIsAnErrorToastWithItsMessage)
{
    addProject(u"pa"_s, u"Alpha"_s);
    operations->failing = true;
    flows.renameAnswer = ProjectRenameChoice{u"pa"_s, u"Beta"_s};
    flows.deletionAnswer = u"pa"_s;
    // A pointer-to-member table runs both commands through the same failure checks.
    const std::pair<void (DrawerProjectCommands::*)(), const char*> cases[] = {
        {&DrawerProjectCommands::renameProject, "Could not rename the project: disk is full"},
        {&DrawerProjectCommands::deleteProject, "Could not delete the project: disk is full"},
    };
    for (const auto& [run, text] : cases) {
        SCOPED_TRACE(text);
        toast.controller.clear();
        ((*commands).*run)();
        test::drainEvents();
        // The error toast is the command's prefix followed by the exception's message.
        EXPECT_EQ(toast.shownText(), QString::fromLatin1(text));
        EXPECT_EQ(toast.shownTone(), AppToastTone::error);
    }
    // The rename threw before reaching the real operation, so the name is still Alpha.
    EXPECT_EQ(projects.getById(u"pa"_s)->name, u"Alpha"_s);
    EXPECT_TRUE(shownProjects.isEmpty());
}

TEST_F(DrawerProjectCommandsTest, aScreenGoneWhileTheDialogWasOpenChangesNothing)
{
    addProject(u"pa"_s, u"Alpha"_s);
    flows.renameAnswer = ProjectRenameChoice{u"pa"_s, u"Beta"_s};
    flows.deletionAnswer = u"pa"_s;
    commands->renameProject();
    commands->deleteProject();
    // Both dialogs have already answered, but the commands act on those answers only when events
    // are drained; clearing shown first makes both commands back out.
    shown = false;
    test::drainEvents();
    EXPECT_EQ(projects.getById(u"pa"_s)->name, u"Alpha"_s);
    EXPECT_FALSE(toast.controller.current());
}

} // namespace
} // namespace vellora
