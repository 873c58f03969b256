/*
 * Tests the legal documents screen, its open-source notices pane, the notice registry read from
 * resource files, and the flows that show the screen for reading or for acceptance. A test
 * registry answers the screen at once, only when the test finishes a promise, or with a failed
 * future. It counts every call, so tests can check that the pane loads lazily and only once.
 * Screen tests build the widget through a fixture that shows it and drains events before any
 * check. Flow tests add a window with a page navigator, a session manager and a local acceptance
 * store, then drive the screen with its checkbox, accept button, close button or Escape and await
 * the returned futures.
 */
#include "presentation/screens/legal_documents/legal_documents_screen.h"

#include "application/services/auth_session_manager.h"
#include "application/services/legal_document_catalog.h"
#include "application/services/local_legal_acceptance_controller.h"
#include "core/logging/app_logger.h"
#include "core/utils/id_generator.h"
#include "infrastructure/preferences/in_memory_preference_store.h"
#include "infrastructure/preferences/persistent_auth_session_store.h"
#include "infrastructure/preferences/sync_device_id_provider.h"
#include "presentation/screens/legal_documents/legal_documents_flows.h"
#include "presentation/screens/legal_documents/open_source_notices_pane.h"
#include "presentation/screens/legal_documents/resource_license_notice_registry.h"
#include "presentation/theme/app_theme_catalog.h"
#include "presentation/theme/app_theme_style.h"
#include "presentation/widgets/app_page_navigator.h"
#include "support/future_wait.h"
#include "support/in_memory_secure_value_store.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPromise>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace vellora {
namespace {

using namespace Qt::StringLiterals;

// Notices the test gives, answered at once, never, or with a failure.
class InMemoryLicenseNoticeRegistry final : public LicenseNoticeRegistry
{
public:
    // Returned as a ready future, but only when neither failure nor pending is set.
    std::vector<LicenseEntry> given;
    // When set, this is checked before pending: entries() returns an exceptional future whose
    // runtime_error carries this text, which the pane is expected to show.
    std::optional<QString> failure;
    // When set, entries() hands out the future of a started promise kept in waiting, and the test
    // completes it by hand.
    bool pending = false;
    // Mutable because entries() is const; it is counted on every call, including failed and
    // pending ones.
    mutable int asked = 0;
    // Replaced on every pending call, so the test can only finish the promise from the most recent
    // request.
    mutable std::shared_ptr<QPromise<std::vector<LicenseEntry>>> waiting;

    QFuture<std::vector<LicenseEntry>> entries() const override
    {
        ++asked;
        if (failure)
            return QtFuture::makeExceptionalFuture<std::vector<LicenseEntry>>(
                std::make_exception_ptr(std::runtime_error(failure->toStdString())));
        if (pending) {
            // A fresh promise per request keeps one screen's pending load from being answered by
            // another test's result.
            waiting = std::make_shared<QPromise<std::vector<LicenseEntry>>>();
            waiting->start();
            return waiting->future();
        }
        return QtFuture::makeReadyFuture(given);
    }
};

// Builds an entry with a single paragraph at indent 0.
LicenseEntry entry(QStringList packages, const QString& text)
{
    return {.packages = std::move(packages), .paragraphs = {{text, 0}}};
}

struct LegalScreenFixture : ::testing::Test
{
    test::ManualClock clock;
    InMemoryLicenseNoticeRegistry notices;
    // Declared after notices and clock so both exist before the services take them; flows
    // therefore see whatever the test puts into notices.
    LegalDocumentsServices services{notices, clock};
    const AppThemeData& theme = AppThemeCatalog::of(AppThemeId::neon).theme;

    // The screen is shown at a fixed size and events are drained, so an initial open-source tab
    // has already started its load before the test checks anything.
    std::unique_ptr<LegalDocumentsScreen> screen(bool acceptance,
                                                 LegalDocumentTab tab = LegalDocumentTab::terms)
    {
        auto made = std::make_unique<LegalDocumentsScreen>(
            LegalDocumentsScreenOptions{.acceptanceMode = acceptance, .initialTab = tab}, notices,
            clock, theme);
        made->resize(900, 700);
        made->show();
        test::drainEvents();
        return made;
    }
};

TEST_F(LegalScreenFixture, titlesTabsAndTheAcceptanceControlsByMode)
{
    const auto reading = screen(false, LegalDocumentTab::openSource);
    EXPECT_EQ(reading->title(), u"Legal"_s);
    EXPECT_EQ(reading->findChild<QLabel*>(u"legalDocumentsTitle"_s)->text(), u"Legal"_s);
    QTabBar* tabs = reading->tabBar();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), u"Terms of Use"_s);
    EXPECT_EQ(tabs->tabText(1), u"Privacy Policy"_s);
    EXPECT_EQ(tabs->tabText(2), u"Open Source Notices"_s);
    EXPECT_EQ(reading->currentTab(), LegalDocumentTab::openSource);
    EXPECT_TRUE(reading->noticesPane()->isVisible());
    // findChild returns null when no such child exists, so these checks prove that reading mode
    // does not build the acceptance controls at all.
    EXPECT_FALSE(reading->findChild<QWidget*>(u"legalAcceptanceControlsFrame"_s));
    EXPECT_FALSE(reading->findChild<QWidget*>(u"legalAcceptContinueButton"_s));

    const auto accepting = screen(true);
    EXPECT_EQ(accepting->title(), u"Legal Terms"_s);
    EXPECT_EQ(accepting->currentTab(), LegalDocumentTab::terms);
    EXPECT_TRUE(accepting->findChild<QWidget*>(u"legalAcceptanceControlsFrame"_s));
    tabs = accepting->tabBar();
    // Tab indexes follow the order checked above, so index 1 is the privacy tab.
    tabs->setCurrentIndex(1);
    EXPECT_TRUE(accepting->documentView(LegalDocumentTab::privacy)->isVisible());
}

TEST_F(LegalScreenFixture, acceptingNeedsTheBoxChecked)
{
    const auto accepting = screen(true);
    auto* box = accepting->findChild<QCheckBox*>(u"legalAcceptanceCheckbox"_s);
    auto* accept = accepting->findChild<QPushButton*>(u"legalAcceptContinueButton"_s);
    ASSERT_TRUE(box && accept);
    EXPECT_EQ(box->accessibleName(), LegalDocumentCatalog::acceptanceSentence);
    EXPECT_EQ(accept->accessibleName(), u"Accept and Continue"_s);
    int accepted = 0;
    QObject::connect(accepting.get(), &LegalDocumentsScreen::accepted, accepting.get(),
                     [&] { ++accepted; });

    // A disabled button ignores click(), so the unchecked click below must leave the count at
    // zero; the count reaches one only after the box is checked again.
    EXPECT_FALSE(accept->isEnabled());
    box->click();
    EXPECT_TRUE(accept->isEnabled());
    box->click();
    EXPECT_FALSE(accept->isEnabled());
    accept->click();
    EXPECT_EQ(accepted, 0);
    box->click();
    accept->click();
    EXPECT_EQ(accepted, 1);
}

TEST_F(LegalScreenFixture, theDocumentsShowExactlyTheCataloguedTexts)
{
    const auto reading = screen(false);
    // The catalogue's hashes must match the text the views actually show, so any change to the
    // displayed wording that the catalogue does not reflect fails here.
    const LegalAcceptancePayload payload = LegalDocumentCatalog::acceptancePayload(std::nullopt);
    const QString terms = reading->documentView(LegalDocumentTab::terms)->toPlainText();
    const QString privacy = reading->documentView(LegalDocumentTab::privacy)->toPlainText();
    EXPECT_EQ(LegalDocumentCatalog::sha256Hex(terms), payload.termsDocumentHash);
    EXPECT_EQ(LegalDocumentCatalog::sha256Hex(privacy), payload.privacyDocumentHash);
    EXPECT_TRUE(
        terms.startsWith(u"Terms of Use and End User License Agreement\n\nLast updated: "_s));
    EXPECT_TRUE(privacy.startsWith(u"Privacy Policy\n\nLast updated: "_s));

    // Looks for each heading on its own numbered line, such as "\n1. The Service\n", at or after
    // the previous match. A heading that is missing reports a failure, and because max keeps the
    // old position when indexOf returns -1, the search for later headings continues from the last
    // found one.
    const auto inOrder = [](const QString& text, const QStringList& headings) {
        qsizetype from = 0;
        for (int index = 0; index < headings.size(); ++index) {
            const QString line =
                u'\n' + QString::number(index + 1) + u". "_s + headings[index] + u'\n';
            const qsizetype at = text.indexOf(line, from);
            EXPECT_GE(at, 0) << line.trimmed().toStdString();
            from = std::max(from, at);
        }
    };
    inOrder(terms, {u"The Service"_s,
                    u"Account"_s,
                    u"Age Requirements"_s,
                    u"Proprietary Software License"_s,
                    u"Your Content"_s,
                    u"Your Responsibilities for Content"_s,
                    u"Synchronization, Storage, Availability, and Backups"_s,
                    u"Free and Paid Versions"_s,
                    u"Subscriptions and Purchases"_s,
                    u"Updates"_s,
                    u"Third-Party Services"_s,
                    u"Privacy"_s,
                    u"Request Account Deletion"_s,
                    u"Suspension and Termination"_s,
                    u"Discontinuation"_s,
                    u"No Professional Advice"_s,
                    u"Warranty Disclaimer"_s,
                    u"Limitation of Liability"_s,
                    u"Indemnity"_s,
                    u"App Store Additional Terms"_s,
                    u"Export Controls and Sanctions"_s,
                    u"Changes to These Terms"_s,
                    u"Governing Law"_s,
                    u"Contact"_s});
    inOrder(privacy,
            {u"Summary"_s, u"Who Controls Your Data"_s, u"Data We Collect"_s,
             u"How We Collect Data"_s, u"Why We Use Data"_s, u"Legal Bases Where Required"_s,
             u"How We Share Data"_s, u"What We Do Not Do"_s, u"International Transfers"_s,
             u"Retention"_s, u"Security"_s, u"Your Rights and Choices"_s,
             u"Request Account Deletion"_s, u"California Privacy Notice"_s, u"Children"_s,
             u"Automated Decision-Making"_s, u"Changes to This Privacy Policy"_s, u"Contact"_s});
}

TEST_F(LegalScreenFixture, noticesAreListedByPackageWithTheirCounts)
{
    // The shared entry names both packages, so it counts once for Zeta and once more for alpha.
    notices.given = {
        entry({u"alpha"_s}, u"alpha one"_s),
        entry({u"alpha"_s, u"Zeta"_s}, u"<b>shared</b>"_s),
        entry({u"alpha"_s}, u"alpha three"_s),
    };
    const auto reading = screen(false);
    OpenSourceNoticesPane* pane = reading->noticesPane();
    // Asked only once the tab is used.
    EXPECT_EQ(notices.asked, 0);
    reading->setCurrentTab(LegalDocumentTab::openSource);
    test::drainEvents();
    EXPECT_EQ(notices.asked, 1);
    // Names are sorted by character code, so the uppercase "Zeta" comes before the lowercase
    // "alpha".
    EXPECT_EQ(pane->packageNames(), (QStringList{u"Zeta"_s, u"alpha"_s}));

    auto* list = pane->findChild<QListWidget*>(u"legalOpenSourcePackageList"_s);
    ASSERT_EQ(list->count(), 3);
    // The first row is the program's own notice, so each list row is one ahead of its package
    // index.
    EXPECT_TRUE(list->item(0)->text().startsWith(u"Vellora\n"_s));
    EXPECT_EQ(list->item(1)->text(), u"Zeta\n1 license."_s);
    // alpha counts all three entries, including the one it shares with Zeta.
    EXPECT_EQ(list->item(2)->text(), u"alpha\n3 licenses."_s);
    // Shown as typed, markup and all.
    EXPECT_EQ(pane->detailText()->toPlainText(), u"<b>shared</b>"_s);

    // Row 2 is alpha, which is package index 1 once the leading program row is skipped.
    list->setCurrentRow(2);
    EXPECT_EQ(pane->selectedIndex(), 1);
    EXPECT_EQ(pane->findChild<QLabel*>(u"legalOpenSourcePackageCount"_s)->text(), u"3 licenses."_s);
    EXPECT_TRUE(pane->detailText()->toPlainText().contains(u"<b>shared</b>"_s));
    // An index past the end is ignored and the current selection stays.
    pane->selectPackage(7);
    EXPECT_EQ(pane->selectedIndex(), 1);

    // Leaving the tab and coming back reuses the loaded notices instead of asking the registry
    // again.
    reading->setCurrentTab(LegalDocumentTab::terms);
    reading->setCurrentTab(LegalDocumentTab::openSource);
    EXPECT_EQ(notices.asked, 1);
}

TEST_F(LegalScreenFixture, theNoticesPaneWaitsAndTellsAnEmptyOrFailedAnswer)
{
    notices.pending = true;
    auto reading = screen(false, LegalDocumentTab::openSource);
    EXPECT_TRUE(reading->noticesPane()->isLoading());
    // An empty but successful answer shows the empty message rather than an error.
    notices.waiting->addResult(std::vector<LicenseEntry>());
    notices.waiting->finish();
    test::drainEvents();
    EXPECT_EQ(reading->noticesPane()->messageText(), u"No open-source notices found."_s);

    // Reassigning reading destroys the first screen; the new screen asks the registry again, which
    // now fails before any pending promise is made.
    notices.failure = u"registry unreadable"_s;
    reading = screen(false, LegalDocumentTab::openSource);
    EXPECT_EQ(reading->noticesPane()->messageText(), u"registry unreadable"_s);
    // The documents are unaffected.
    EXPECT_FALSE(reading->documentView(LegalDocumentTab::terms)->toPlainText().isEmpty());
}

// The acceptance screen in a dark and a light theme, with the program's notices. With
// VELLORA_LEGAL_GRAB_DIR set the grabs are written there as PNG files to look at.
TEST(LegalDocumentsLookTest, theAcceptanceScreenInADarkAndALightTheme)
{
    // When the variable is empty, the grabs are only checked for being non-null and are not saved.
    const QString dir = qEnvironmentVariable("VELLORA_LEGAL_GRAB_DIR");
    test::ManualClock clock;
    const ResourceLicenseNoticeRegistry notices;
    for (const AppThemeId id : {AppThemeId::neon, AppThemeId::lumen}) {
        const AppThemeData& theme = AppThemeCatalog::of(id).theme;
        // The theme is applied to the whole application before the screen is built, so its widgets
        // are created with the matching style.
        applyAppTheme(*qApp, theme);
        LegalDocumentsScreen screen({.acceptanceMode = true, .initialTab = LegalDocumentTab::terms},
                                    notices, clock, theme);
        screen.resize(900, 640);
        screen.show();
        screen.findChild<QCheckBox*>(u"legalAcceptanceCheckbox"_s)->click();
        test::drainEvents();
        const QImage terms = screen.grab().toImage();
        screen.setCurrentTab(LegalDocumentTab::openSource);
        // The resource registry may answer asynchronously, so the test polls until loading ends; a
        // null message then means notices were found rather than an error or empty result.
        ASSERT_TRUE(test::waitUntil([&] { return !screen.noticesPane()->isLoading(); }));
        EXPECT_EQ(screen.noticesPane()->messageText(), std::nullopt);
        test::drainEvents();
        const QImage openSource = screen.grab().toImage();
        EXPECT_FALSE(terms.isNull() || openSource.isNull());
        if (!dir.isEmpty()) {
            terms.save(QDir(dir).filePath(toStorageName(id) + u"-legal-terms.png"_s));
            openSource.save(QDir(dir).filePath(toStorageName(id) + u"-legal-notices.png"_s));
        }
    }
}

TEST(ResourceLicenseNoticeRegistryTest, theBuildEmbedsTheNoticesOfTheLinkedLibraries)
{
    // result() blocks until the future has finished, so the entries are complete here.
    const std::vector<LicenseEntry> entries = ResourceLicenseNoticeRegistry().entries().result();
    QStringList packages;
    for (const LicenseEntry& notice : entries) {
        packages << notice.packages;
        EXPECT_FALSE(notice.paragraphs.empty()) << notice.packages.join(u',').toStdString();
    }
    // Each of these libraries must appear in at least one entry's package list.
    for (const QString& expected : {u"Qt Base"_s, u"SQLite"_s, u"zlib"_s, u"QtKeychain"_s})
        EXPECT_TRUE(packages.contains(expected)) << expected.toStdString();
}

TEST(ResourceLicenseNoticeRegistryTest, readsOnlyFilesInsideItsFolderAndFailsWithoutAnIndex)
{
    const test::TempDir folder;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(QDir(folder.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // With no index.txt in the folder, read throws instead of returning an empty list.
    EXPECT_THROW(ResourceLicenseNoticeRegistry::read(folder.path()), std::runtime_error);
    // Each index line is a file name and its package names, separated by tabs. The line pointing
    // outside the folder and the line without a tab are dropped, which leaves only 1.txt with
    // packages One and Two.
    write(u"index.txt"_s, "1.txt\tOne\tTwo\n../outside.txt\tEvil\nbroken line\n");
    // Blank lines split paragraphs, and leading spaces become the indent: "  indented" is stored
    // as "indented" with indent 2.
    write(u"1.txt"_s, "Licence text\n\n  indented\n");
    const std::vector<LicenseEntry> entries = ResourceLicenseNoticeRegistry::read(folder.path());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].packages, (QStringList{u"One"_s, u"Two"_s}));
    EXPECT_EQ(entries[0].paragraphs,
              (std::vector<LicenseParagraph>{{u"Licence text"_s, 0}, {u"indented"_s, 2}}));
}

// The flows on a window with a page stack, over a session without an account service.
struct LegalFlowFixture : LegalScreenFixture
{
    QWidget window;
    AppPageNavigator* pages = nullptr;
    test::InMemorySecureValueStore secure;
    InMemoryPreferenceStore preferences;
    // Declared after secure and preferences, which it takes, so both are constructed first.
    PersistentAuthSessionStore store{secure, preferences};
    IdGenerator ids;
    SharedPreferencesSyncDeviceIdProvider deviceIds{ids, preferences, u"device-1"_s};
    // A logger whose first callable returns null and whose message callable discards everything,
    // so the flows log nothing.
    AppLogger logger{[] { return nullptr; },
                     [](const QString&) {
                     }};
    AuthSessionManager session{store, deviceIds, nullptr, clock, logger};
    // Shares preferences and clock with the session's store, so its records persist in the same
    // in-memory preferences.
    LocalLegalAcceptanceController acceptances{preferences, clock};

    LegalFlowFixture()
    {
        // The window is shown and events are drained before any test, because a hidden caller is
        // answered without a screen.
        pages = new AppPageNavigator(window);
        pages->setTheme(theme);
        window.resize(900, 700);
        window.show();
        test::drainEvents();
    }
    // Null when no page is on the stack or the top page is not a legal documents screen.
    LegalDocumentsScreen* shown() const
    {
        return qobject_cast<LegalDocumentsScreen*>(pages->topPage());
    }
    // The box must be clicked first, because the accept button stays disabled until it is checked.
    void accept() const
    {
        shown()->findChild<QCheckBox*>(u"legalAcceptanceCheckbox"_s)->click();
        shown()->findChild<QPushButton*>(u"legalAcceptContinueButton"_s)->click();
    }
};

TEST_F(LegalFlowFixture, readingOpensOnTheAskedTabAndEndsWhenClosed)
{
    const QFuture<void> closed =
        showLegalDocumentsScreen(window, LegalDocumentTab::openSource, services);
    ASSERT_TRUE(shown());
    EXPECT_EQ(shown()->currentTab(), LegalDocumentTab::openSource);
    EXPECT_EQ(shown()->title(), u"Legal"_s);
    QTest::keyClick(shown(), Qt::Key_Escape);
    test::waitForFinished(closed);
    EXPECT_EQ(pages->depth(), 0);
}

TEST_F(LegalFlowFixture, onlyTheAcceptButtonAnswersYes)
{
    // Each call pushes a new screen, and each round below settles its own future before the next
    // call.
    QFuture<bool> answer = showLegalAcceptanceScreen(window, services);
    ASSERT_TRUE(shown());
    EXPECT_EQ(shown()->title(), u"Legal Terms"_s);
    // Checking alone is no answer; the close button declines.
    shown()->findChild<QCheckBox*>(u"legalAcceptanceCheckbox"_s)->click();
    shown()->findChild<QToolButton*>(u"legalDocumentsCloseButton"_s)->click();
    EXPECT_FALSE(test::awaitResult(answer));

    answer = showLegalAcceptanceScreen(window, services);
    QTest::keyClick(shown(), Qt::Key_Escape);
    EXPECT_FALSE(test::awaitResult(answer));

    answer = showLegalAcceptanceScreen(window, services);
    accept();
    EXPECT_TRUE(test::awaitResult(answer));
    EXPECT_EQ(pages->depth(), 0);
}

TEST_F(LegalFlowFixture, ensuringAsksOnlyWithoutACurrentRecordAndRecordsTheSource)
{
    const LegalAcceptancePayload current = session.currentLegalAcceptancePayload();
    // The older record differs from the current payload in terms version and hash, so it does not
    // count as current and the gate must ask.
    LegalAcceptancePayload older = current;
    older.termsVersion = u"terms-2020-01-01"_s;
    older.termsDocumentHash = QString(64, u'0');
    acceptances.recordAccepted(older, u"legalGate"_s, std::nullopt);

    QFuture<bool> ensured = ensureCurrentLocalLegalAcceptance(window, session, acceptances,
                                                              u"workspaceLegalGate"_s, services);
    ASSERT_TRUE(shown());
    shown()->findChild<QToolButton*>(u"legalDocumentsCloseButton"_s)->click();
    EXPECT_FALSE(test::awaitResult(ensured));
    // Declining records nothing, so the current payload still has no acceptance.
    EXPECT_FALSE(acceptances.hasCurrentAcceptance(current, std::nullopt));

    ensured = ensureCurrentLocalLegalAcceptance(window, session, acceptances,
                                                u"workspaceLegalGate"_s, services);
    accept();
    EXPECT_TRUE(test::awaitResult(ensured));
    // The record keeps the source of the call that showed the screen, the catalogue's acceptance
    // sentence, and a pending sync status until it is marked sent.
    const std::optional<LocalLegalAcceptanceRecord> record =
        acceptances.currentRecord(current, std::nullopt);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->source, u"workspaceLegalGate"_s);
    EXPECT_EQ(record->acceptanceText, LegalDocumentCatalog::acceptanceSentence);
    EXPECT_EQ(record->syncStatus, LocalLegalAcceptanceSyncStatus::pending);

    // Now current: answered without showing anything.
    ensured = ensureCurrentLocalLegalAcceptance(window, session, acceptances, u"registration"_s,
                                                services);
    EXPECT_EQ(pages->depth(), 0);
    EXPECT_TRUE(test::awaitResult(ensured));
    EXPECT_EQ(acceptances.currentRecord(current, std::nullopt)->source, u"workspaceLegalGate"_s);

    // Marking the current record sent changes only its sync status.
    markCurrentLocalLegalAcceptanceSent(session, acceptances);
    EXPECT_EQ(acceptances.currentRecord(current, std::nullopt)->syncStatus,
              LocalLegalAcceptanceSyncStatus::sent);
}

TEST_F(LegalFlowFixture, aHiddenCallerIsToldNoWithoutAScreen)
{
    // A hidden window gets a plain no and no page is pushed.
    window.hide();
    const QFuture<bool> ensured =
        ensureCurrentLocalLegalAcceptance(window, session, acceptances, u"legalGate"_s, services);
    EXPECT_FALSE(test::awaitResult(ensured));
    EXPECT_EQ(pages->depth(), 0);
}

} // namespace
} // namespace vellora
