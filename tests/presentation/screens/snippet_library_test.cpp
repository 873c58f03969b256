// The snippet library over a real library: what the sheet and its cards show, filtering,
// inserting, deleting, closing, and the snippet editor's checks, keys and failed saves.

#include "workspace_pane_fixture.h"

#include "presentation/screens/workspace_pane/composer_panel.h"
#include "presentation/screens/workspace_pane/dialog_attachment_preview_strip.h"
#include "presentation/screens/workspace_pane/snippet_editor_dialog.h"
#include "presentation/screens/workspace_pane/snippet_library_card.h"
#include "presentation/screens/workspace_pane/snippet_library_sheet.h"
#include "presentation/widgets/centred_text.h"
#include "presentation/widgets/meta_badge.h"
#include "presentation/widgets/painted_text.h"

#include "support/shown_tool_tip.h"

#include <QCheckBox>
#include <QHoverEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Wires a real snippets repository into the workspace pane and records toasts. It also finds the
// visible sheet, editor and cards. A closed sheet or dialog can still be a hidden child, so every
// finder checks visibility rather than taking the first match.
class SnippetLibraryTest : public test::WorkspacePaneFixture
{
protected:
    // Keeps each toast and its tone in parallel lists, so a test can check both the message and
    // that a failure is shown as an error.
    void toastShown(const QString& message, PromptCopyToastTone tone) override
    {
        toasts.append(message);
        toastTones.append(tone);
    }

    // Saves a snippet, a second later than the one before (the library lists the latest first).
    QString addSnippet(const QString& title, const QString& content, bool included = false)
    {
        // Without this advance, saves in the same test would share one clock value, and the
        // latest-first order the tests check could not tell them apart.
        clock.advance(1000);
        // The id argument is nullopt, so the call creates a new snippet and returns its id. The
        // include order is left unset.
        return snippets.saveSnippet(content, std::nullopt, included, std::nullopt, title);
    }

    SnippetLibrarySheet& openLibrary()
    {
        // The pane is built only when none exists yet, with conversation c1 selected and the
        // snippets service set. Later calls reuse it, which lets a test open the sheet several
        // times or show the pane itself first.
        if (!pane) {
            editor->selectConversation(u"c1"_s);
            showPane({}, {900, 760},
                     [this](WorkspacePaneServices& services) { services.snippets = &snippets; });
        }
        controller.openSnippetLibrary();
        // Lets the sheet lay out and take focus before any test looks at it.
        settle();
        SnippetLibrarySheet* sheet = shownSheet();
        EXPECT_NE(sheet, nullptr);
        return *sheet;
    }

    // The shown sheet: a closed one lingers hidden until deleted.
    SnippetLibrarySheet* shownSheet() const
    {
        for (SnippetLibrarySheet* sheet : pane->findChildren<SnippetLibrarySheet*>()) {
            if (sheet->isVisible())
                return sheet;
        }
        return nullptr;
    }

    SnippetEditorDialog* shownEditor() const
    {
        for (SnippetEditorDialog* dialog : pane->findChildren<SnippetEditorDialog*>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    SnippetLibraryCard* cardFor(const SnippetLibrarySheet& sheet, const QString& title) const
    {
        for (SnippetLibraryCard* card : sheet.findChildren<SnippetLibraryCard*>()) {
            // A card counts only if it is visible and its painted title matches exactly. Returns
            // null when no visible card has that title.
            if (card->isVisible() &&
                card->findChild<PaintedText*>(u"snippetCardTitle"_s)->text() == title)
                return card;
        }
        return nullptr;
    }

    // Finds a named descendant of the given type and records a failure naming the key when it is
    // missing. T defaults to QWidget for checks that need no specific type.
    template<typename T = QWidget>
    static T* part(const QWidget& parent, const QString& key)
    {
        T* found = parent.findChild<T*>(key);
        EXPECT_NE(found, nullptr) << key.toStdString();
        return found;
    }

    void typeInto(QWidget* field, const QString& text)
    {
        // keyClicks sends one key event per character, so the field reacts as it would to real
        // typing rather than to a single text change.
        QTest::keyClicks(field, text);
        settle();
    }

    void hover(QWidget* widget, bool inside)
    {
        // The event is built at the widget's centre and sent straight to the widget, so the card
        // gets exactly one enter or leave without any mouse move.
        const QPointF centre = QRectF(widget->rect()).center();
        QHoverEvent event(inside ? QEvent::HoverEnter : QEvent::HoverLeave, centre,
                          widget->mapToGlobal(centre), centre);
        QCoreApplication::sendEvent(widget, &event);
        settle();
    }

    // Reads from the repository, so a test sees what was stored rather than what the sheet shows.
    std::optional<Snippet> stored(const QString& id) const { return snippets.getById(id); }

    // Every card is as tall as the list measured it, and its pieces fit inside, the wrapped
    // preview whole.
    static void expectCardsAtTheirMeasuredHeights(const SnippetLibrarySheet& sheet)
    {
        // The list's children alternate card, gap, card, so stepping by two visits only the cards.
        for (int child = 0; child < sheet.list()->source()->childCount(); child += 2) {
            QWidget* row = sheet.list()->rowWidget(child);
            ASSERT_NE(row, nullptr);
            // Allows one pixel for rounding between the list's real-valued extent and the widget's
            // integer height.
            EXPECT_NEAR(row->height(), sheet.list()->extentOfChild(child), 1.0);
            auto* preview = part<PaintedText>(*row, u"snippetCardPreview"_s);
            // The preview must be exactly as tall as its wrapped text needs at its width, so no
            // line is cut off.
            EXPECT_EQ(preview->height(), preview->heightForWidth(preview->width()));
            const QWidget* insert = part(*row, u"snippetInsertAndCloseButton"_s);
            // The insert-and-close button must start at or below the preview's bottom and end
            // inside the row, so nothing overlaps or spills out.
            EXPECT_GE(insert->geometry().top(), preview->geometry().bottom());
            EXPECT_LE(insert->geometry().bottom(), row->height());
        }
    }

    // Filled by toastShown in call order. Entry i of both lists belongs to the same toast.
    QStringList toasts;
    QList<PromptCopyToastTone> toastTones;
};

TEST_F(SnippetLibraryTest, TheSheetShowsTheLibraryLatestFirstAndFocusesTheFilter)
{
    const QString older = addSnippet(u"Review code"_s, u"Look at the diff."_s);
    const QString newer = addSnippet(u"Plan"_s, u"Write a plan first."_s);
    SnippetLibrarySheet& sheet = openLibrary();

    EXPECT_EQ(part<QLabel>(sheet, u"snippetLibraryTitle"_s)->text(), u"Snippet library"_s);
    EXPECT_EQ(part<QPushButton>(sheet, u"snippetLibraryNewButton"_s)->text(), u"New snippet"_s);
    EXPECT_EQ(sheet.filterField()->placeholderText(), u"Filter snippets"_s);
    EXPECT_TRUE(sheet.filterField()->hasFocus());
    // newer was saved a second after older, so it leads the list.
    EXPECT_EQ(sheet.shownSnippetIds(), (QStringList{newer, older}));
    EXPECT_FALSE(sheet.showsEmptyText());
    // The panel takes the sheet's fixed column height even though it holds only two short cards.
    EXPECT_EQ(sheet.panel()->height(), SnippetLibrarySheet::columnHeight);
}

TEST_F(SnippetLibraryTest, TheFilterFollowsTypingAndSaysWhenNothingMatches)
{
    const QString review = addSnippet(u"review code"_s, u"Look at the diff."_s);
    const QString capital = addSnippet(u"Review code"_s, u"Another."_s);
    SnippetLibrarySheet& sheet = openLibrary();

    // The runs of spaces collapse, but case still counts, so only the lower-case title matches and
    // capital is dropped.
    typeInto(sheet.filterField(), u"review    code"_s);
    EXPECT_EQ(sheet.shownSnippetIds(), QStringList{review});
    // setText is used because only the final text matters here. Blank text shows both snippets
    // again, latest first.
    sheet.filterField()->setText(u"   "_s);
    settle();
    EXPECT_EQ(sheet.shownSnippetIds(), (QStringList{capital, review}));
    sheet.filterField()->setText(u"nowhere"_s);
    settle();
    EXPECT_TRUE(sheet.showsEmptyText());
    EXPECT_EQ(part<CentredText>(sheet, u"snippetLibraryEmptyText"_s)->text(),
              u"No snippets found."_s);
    // A snippet saved while the sheet is open that passes the filter shows at once.
    const QString added = addSnippet(u"Somewhere else"_s, u"nowhere to be found"_s);
    settle();
    EXPECT_EQ(sheet.shownSnippetIds(), QStringList{added});
}

TEST_F(SnippetLibraryTest, AnEmptyLibrarySaysNoSnippetsFound)
{
    SnippetLibrarySheet& sheet = openLibrary();
    EXPECT_TRUE(sheet.showsEmptyText());
    EXPECT_TRUE(sheet.shownSnippetIds().isEmpty());
}

TEST_F(SnippetLibraryTest, ACardShowsTitlePreviewAndBadgesAtItsMeasuredHeight)
{
    // 200 a's, one space and 40 b's collapse to 241 characters. That is over 220, so 217 are kept:
    // the 200 a's, the space and 16 b's, followed by the dots.
    const QString content = QString(200, u'a') + u"\n\n  "_s + QString(40, u'b');
    const QString used = addSnippet(u"Used"_s, content, true);
    // One recorded use makes the badge read "1 uses".
    snippets.incrementUsage(used);
    addSnippet(u"Plain"_s, u"short"_s);
    SnippetLibrarySheet& sheet = openLibrary();

    SnippetLibraryCard* card = cardFor(sheet, u"Used"_s);
    ASSERT_NE(card, nullptr);
    // 221 comparable characters: 217 and "...".
    EXPECT_EQ(part<PaintedText>(*card, u"snippetCardPreview"_s)->text(),
              QString(200, u'a') + u" "_s + QString(16, u'b') + u"..."_s);
    EXPECT_EQ(part<MetaBadge>(*card, u"snippetUsageBadge"_s)->label(), u"1 uses"_s);
    MetaBadge* included = part<MetaBadge>(*card, u"snippetIncludedBadge"_s);
    EXPECT_EQ(included->label(), u"Included in new tasks"_s);
    // Visibility is judged relative to the card, so the check does not depend on whether the
    // window itself is on screen.
    EXPECT_TRUE(included->isVisibleTo(card));
    EXPECT_EQ(part(*card, u"snippetInsertButton"_s)->accessibleName(), u"Insert"_s);
    EXPECT_EQ(part(*card, u"snippetInsertAndCloseButton"_s)->accessibleName(), u"Insert & close"_s);
    // Shown as typed, not as a mnemonic.
    EXPECT_EQ(part<QPushButton>(*card, u"snippetInsertAndCloseButton"_s)->text(),
              u"Insert && close"_s);

    SnippetLibraryCard* plain = cardFor(sheet, u"Plain"_s);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(part<MetaBadge>(*plain, u"snippetUsageBadge"_s)->label(), u"0 uses"_s);
    // Plain is not included, so its included badge stays hidden while its usage badge shows zero.
    EXPECT_FALSE(part<MetaBadge>(*plain, u"snippetIncludedBadge"_s)->isVisibleTo(plain));

    expectCardsAtTheirMeasuredHeights(sheet);
    // Child 1 is the spacer between the first two cards, and it is measured as the fixed gap.
    EXPECT_EQ(sheet.list()->extentOfChild(1), SnippetLibrarySheet::cardGap);
}

TEST_F(SnippetLibraryTest, CardsAreMeasuredAgainForANewWidthOrANewContent)
{
    addSnippet(u"Wrapping"_s, u"A text long enough to wrap at a narrow width. "_s.repeated(3));
    const QString other = addSnippet(u"Other"_s, u"short"_s);
    SnippetLibrarySheet& sheet = openLibrary();
    // Other was saved later and leads, so child 2 is the wrapping card. Its height at the wider
    // pane is the baseline.
    const qreal wide = sheet.list()->extentOfChild(2);
    // At 420 pixels the long text wraps onto more lines, so the same card must be measured taller.
    pane->resize(420, 760);
    settle();
    EXPECT_GT(sheet.list()->extentOfChild(2), wide);
    expectCardsAtTheirMeasuredHeights(sheet);

    // The edited snippet moves to the top with its longer text.
    snippets.saveSnippet(u"Now a much longer text that wraps over several lines. "_s.repeated(4),
                         other, false, std::nullopt, u"Other"_s);
    settle();
    EXPECT_EQ(sheet.shownSnippetIds().front(), other);
    // The edited text is longer than the wrapping card's, so the top card must now be taller than
    // the baseline.
    EXPECT_GT(sheet.list()->extentOfChild(0), wide);
    expectCardsAtTheirMeasuredHeights(sheet);
}

TEST_F(SnippetLibraryTest, InsertKeepsTheSheetAndInsertAndCloseClosesIt)
{
    const QString id = addSnippet(u"Greeting"_s, u"Hello there"_s);
    // The pane is shown here so text can be put in the composer before the library opens.
    // openLibrary then reuses this pane.
    editor->selectConversation(u"c1"_s);
    showPane({}, {900, 760},
             [this](WorkspacePaneServices& services) { services.snippets = &snippets; });
    replaceText(u"Start"_s);
    SnippetLibrarySheet& sheet = openLibrary();
    QSignalSpy closed(&sheet, &DockedModalSheet::closed);

    part<QPushButton>(*cardFor(sheet, u"Greeting"_s), u"snippetInsertButton"_s)->click();
    settle();
    // The snippet is appended after the existing text with a blank line between, and one use is
    // counted.
    EXPECT_EQ(editor->composer().text(), u"Start\n\nHello there"_s);
    EXPECT_EQ(stored(id)->usageCount, 1);
    // Plain insert leaves the same sheet on screen.
    EXPECT_EQ(shownSheet(), &sheet);
    // The card follows the new count.
    EXPECT_EQ(part<MetaBadge>(*cardFor(sheet, u"Greeting"_s), u"snippetUsageBadge"_s)->label(),
              u"1 uses"_s);

    part<QPushButton>(*cardFor(sheet, u"Greeting"_s), u"snippetInsertAndCloseButton"_s)->click();
    settle();
    // The second insert appends again with the same blank-line separator, and then the sheet
    // closes exactly once.
    EXPECT_EQ(editor->composer().text(), u"Start\n\nHello there\n\nHello there"_s);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(shownSheet(), nullptr);
}

TEST_F(SnippetLibraryTest, InsertAndCloseOnASheetClosedMeanwhileOnlyInserts)
{
    addSnippet(u"Greeting"_s, u"Hello"_s);
    SnippetLibrarySheet& sheet = openLibrary();
    SnippetLibraryCard* card = cardFor(sheet, u"Greeting"_s);
    QSignalSpy closed(&sheet, &DockedModalSheet::closed);
    sheet.close();
    // The sheet is already closed when the card asks to insert and close. The text is still
    // inserted, but closed stays at the single emission from the explicit close.
    emit card->insertAndCloseRequested(card->snippetId());
    EXPECT_EQ(editor->composer().text(), u"Hello"_s);
    EXPECT_EQ(closed.count(), 1);
    // Lets the events left over from the close run before teardown.
    settle();
}

TEST_F(SnippetLibraryTest, TheHoverDeleteButtonDeletesAtOnce)
{
    const QString keep = addSnippet(u"Keep"_s, u"kept"_s);
    const QString drop = addSnippet(u"Drop me"_s, u"dropped"_s);
    SnippetLibrarySheet& sheet = openLibrary();
    SnippetLibraryCard* card = cardFor(sheet, u"Drop me"_s);
    AttachmentPreviewActionButton* remove = card->deleteButton();
    // The delete button starts hidden. Its tip and accessible name both carry the snippet's title.
    EXPECT_FALSE(remove->isShown());
    EXPECT_EQ(test::shownToolTip(remove->toolTip()), u"Delete Drop me"_s);
    EXPECT_EQ(remove->accessibleName(), u"Delete Drop me"_s);

    hover(card, true);
    EXPECT_TRUE(remove->isShown());
    hover(card, false);
    EXPECT_FALSE(remove->isShown());

    // The card is hovered again so the button is shown before it is clicked.
    hover(card, true);
    QTest::mouseClick(remove, Qt::LeftButton);
    settle();
    // One click removes the snippet from the repository with no confirmation step. The same sheet
    // stays open showing what is left.
    EXPECT_FALSE(stored(drop).has_value());
    EXPECT_EQ(sheet.shownSnippetIds(), QStringList{keep});
    EXPECT_EQ(shownSheet(), &sheet);
}

TEST_F(SnippetLibraryTest, ATitleThatLooksLikeMarkupIsReadAsWrittenInTheDeleteTip)
{
    // The tags, the quoted attribute and the ampersand must come back as the same characters in
    // the tip and the accessible name, not rendered as rich text.
    const QString title = u"<b>Bold</b> & <i>co</i> <img src=\"x.png\">"_s;
    addSnippet(title, u"body"_s);
    SnippetLibrarySheet& sheet = openLibrary();
    SnippetLibraryCard* card = cardFor(sheet, title);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(test::shownToolTip(card->deleteButton()->toolTip()), u"Delete "_s + title);
    EXPECT_EQ(card->deleteButton()->accessibleName(), u"Delete "_s + title);
}

TEST_F(SnippetLibraryTest, EscapeAPressOutsideOrALongDownwardDragCloses)
{
    addSnippet(u"One"_s, u"one"_s);
    // Each case opens a fresh sheet, acts on it, and checks whether it closed. Cases that keep the
    // sheet open must leave the panel where it was, and they close it themselves so the next case
    // starts clean.
    const struct
    {
        const char* way;
        std::function<void(SnippetLibrarySheet&)> act;
        bool closes;
    } cases[] = {
        {"escape in the filter",
         [](SnippetLibrarySheet& sheet) { QTest::keyClick(sheet.filterField(), Qt::Key_Escape); },
         true},
        {"press above the panel",
         [](SnippetLibrarySheet& sheet) {
             // The point near the sheet's top-left corner is outside the panel, so the press
             // counts as a press outside.
             QTest::mouseClick(&sheet, Qt::LeftButton, {}, QPoint(10, 10));
         },
         true},
        {"drag of the top edge",
         [](SnippetLibrarySheet& sheet) {
             QWidget* panel = sheet.panel();
             // The press lands 3 pixels below the panel's top edge and the drag goes 120 pixels
             // down, far enough to dismiss.
             QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(panel->width() / 2, 3));
             QTest::mouseMove(panel, QPoint(panel->width() / 2, 3 + 120));
             QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(panel->width() / 2, 3 + 120));
         },
         true},
        {"short drag",
         [](SnippetLibrarySheet& sheet) {
             QWidget* panel = sheet.panel();
             QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(panel->width() / 2, 3));
             // A 20-pixel drag is too short to dismiss, so the panel must return to the geometry
             // recorded before the case.
             QTest::mouseMove(panel, QPoint(panel->width() / 2, 3 + 20));
             QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(panel->width() / 2, 3 + 20));
         },
         false},
        {"press on the panel",
         [](SnippetLibrarySheet& sheet) {
             // A click inside the panel near its top edge is neither a press outside nor a drag,
             // so the sheet stays.
             QTest::mouseClick(sheet.panel(), Qt::LeftButton, {}, QPoint(40, 3));
         },
         false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.way);
        SnippetLibrarySheet& sheet = openLibrary();
        // Recorded before acting, so a case that keeps the sheet can check the panel came back to
        // it.
        const QRect placed = sheet.panel()->geometry();
        each.act(sheet);
        settle();
        EXPECT_EQ(shownSheet() == nullptr, each.closes);
        if (!each.closes) {
            EXPECT_EQ(sheet.panel()->geometry(), placed) << "back in place";
            sheet.close();
            settle();
        }
    }
}

TEST_F(SnippetLibraryTest, TheComposerButtonOpensTheLibraryAndNothingOpensWithoutARepository)
{
    editor->selectConversation(u"c1"_s);
    // With no snippets service the pane has no repository, so asking the controller to open the
    // library shows nothing.
    showPane();
    controller.openSnippetLibrary();
    settle();
    EXPECT_EQ(shownSheet(), nullptr);
    // The pane is dropped so showPane builds a fresh one, this time with the snippets service set.
    pane.reset();

    showPane({}, {900, 760},
             [this](WorkspacePaneServices& services) { services.snippets = &snippets; });
    auto* button = pane->composer()->findChild<QPushButton*>(u"composerSnippetsButton"_s);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), u"Snippets"_s);
    // Clicking the composer's button alone opens the sheet, without calling the controller.
    button->click();
    settle();
    EXPECT_NE(shownSheet(), nullptr);
}

// Reaches the snippet editor through the library sheet and reads its visible messages. It also
// fills all four fields at once and reads the snippets table back directly.
class SnippetEditorTest : public SnippetLibraryTest
{
protected:
    SnippetEditorDialog& openEditorFor(const std::optional<QString>& title)
    {
        SnippetLibrarySheet& sheet = openLibrary();
        // With a title, the matching card's edit button is clicked, so that card must be visible.
        // Without one, the sheet's New button is clicked.
        if (title)
            part<QToolButton>(*cardFor(sheet, *title), u"snippetEditButton"_s)->click();
        else
            part<QPushButton>(sheet, u"snippetLibraryNewButton"_s)->click();
        settle();
        SnippetEditorDialog* dialog = shownEditor();
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }

    static QString messageOf(const QWidget& dialog, const QString& key)
    {
        auto* label = dialog.findChild<QLabel*>(key);
        // A missing or hidden label counts as no message, so only messages the dialog actually
        // shows are collected.
        return label && label->isVisibleTo(&dialog) ? label->text() : QString();
    }

    static QStringList messages(const QWidget& dialog)
    {
        QStringList shown;
        // The keys are walked in field order, so the list always reads title, content, then
        // include order.
        for (const QString& key : {u"snippetEditorTitleMessage"_s, u"snippetEditorContentMessage"_s,
                                   u"snippetEditorIncludeOrderMessage"_s}) {
            if (const QString message = messageOf(dialog, key); !message.isEmpty())
                shown.append(message);
        }
        return shown;
    }

    void fill(SnippetEditorDialog& dialog, const SnippetEditorFields& fields)
    {
        // All four fields are set, including the order field while it is hidden, and the dialog
        // settles once at the end.
        part<QLineEdit>(dialog, u"snippetEditorTitleField"_s)->setText(fields.title);
        part<QPlainTextEdit>(dialog, u"snippetEditorContentField"_s)->setPlainText(fields.content);
        part<QCheckBox>(dialog, u"snippetEditorIncludeSwitch"_s)
            ->setChecked(fields.includeInNewPrompts);
        part<QLineEdit>(dialog, u"snippetEditorIncludeOrderField"_s)->setText(fields.includeOrder);
        settle();
    }

    std::optional<Snippet> onlySnippet()
    {
        // Selects every row of the snippets table, bypassing the repository. A snippet is returned
        // only when exactly one row exists, which also shows that nothing extra was added.
        const std::vector<Snippet> all = SnippetsTable::select(db());
        return all.size() == 1 ? std::optional(all.front()) : std::nullopt;
    }
};

TEST_F(SnippetEditorTest, ANewSnippetIsSavedFromTheLibraryAndShowsInIt)
{
    SnippetEditorDialog& dialog = openEditorFor(std::nullopt);
    EXPECT_EQ(dialog.windowTitle(), u"New snippet"_s);
    auto* title = part<QLineEdit>(dialog, u"snippetEditorTitleField"_s);
    EXPECT_TRUE(title->hasFocus());
    EXPECT_EQ(title->placeholderText(), u"Title"_s);
    EXPECT_EQ(part<QPlainTextEdit>(dialog, u"snippetEditorContentField"_s)->placeholderText(),
              u"Snippet content"_s);
    // The order field stays hidden until the include switch is turned on.
    EXPECT_FALSE(part(dialog, u"snippetEditorIncludeOrderField"_s)->isVisibleTo(&dialog));

    // The title has outer spaces, the content has leading spaces and a trailing newline, and the
    // order is padded. The save must trim the title and read the order as 5 while keeping the
    // content unchanged.
    fill(dialog, {u"  Greeting  "_s, u"  Hello\n"_s, u" 5 "_s, true});
    EXPECT_TRUE(part(dialog, u"snippetEditorIncludeOrderField"_s)->isVisibleTo(&dialog));
    EXPECT_EQ(messageOf(dialog, u"snippetEditorIncludeOrderHelper"_s),
              u"Optional. Lower numbers appear first."_s);
    dialog.saveButton()->click();
    settle();
    // A valid save closes the editor.
    EXPECT_EQ(shownEditor(), nullptr);
    const std::optional<Snippet> saved = onlySnippet();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->title, u"Greeting"_s);
    EXPECT_EQ(saved->content, u"  Hello\n"_s);
    EXPECT_TRUE(saved->includeInNewPrompts);
    EXPECT_EQ(saved->includeOrder, 5);
    // The library stays open under the editor and shows the new snippet.
    ASSERT_NE(shownSheet(), nullptr);
    EXPECT_EQ(shownSheet()->shownSnippetIds(), QStringList{saved->id});
}

TEST_F(SnippetEditorTest, EditingShowsTheSnippetAndTheSwitchOffDropsItsOrder)
{
    // Saved directly with include on and order 3, so the editor must show the order as the text
    // "3".
    const QString id = snippets.saveSnippet(u"Body"_s, std::nullopt, true, 3, u"Title"_s);
    SnippetEditorDialog& dialog = openEditorFor(u"Title"_s);
    EXPECT_EQ(dialog.windowTitle(), u"Edit snippet"_s);
    EXPECT_EQ(dialog.fields().title, u"Title"_s);
    EXPECT_EQ(dialog.fields().content, u"Body"_s);
    EXPECT_EQ(dialog.fields().includeOrder, u"3"_s);
    EXPECT_TRUE(dialog.fields().includeInNewPrompts);

    // Turning the switch off hides the order field. The save then stores no order, even though "3"
    // is still typed.
    part<QCheckBox>(dialog, u"snippetEditorIncludeSwitch"_s)->setChecked(false);
    settle();
    EXPECT_FALSE(part(dialog, u"snippetEditorIncludeOrderField"_s)->isVisibleTo(&dialog));
    dialog.saveButton()->click();
    settle();
    const std::optional<Snippet> saved = stored(id);
    EXPECT_FALSE(saved->includeInNewPrompts);
    EXPECT_EQ(saved->includeOrder, std::nullopt);
    EXPECT_EQ(onlySnippet()->id, id) << "edited, not added";
}

TEST_F(SnippetEditorTest, MessagesShowOnlyAfterARefusedSaveAndThenFollowTheInput)
{
    SnippetEditorDialog& dialog = openEditorFor(std::nullopt);
    // The title is blank, the content empty, and the order not an integer while included. Every
    // field is wrong, yet no message shows before a save.
    fill(dialog, {u" "_s, QString(), u"5.0"_s, true});
    EXPECT_TRUE(messages(dialog).isEmpty());

    // The refused save keeps the same dialog open and leaves it ready to save again.
    dialog.saveButton()->click();
    settle();
    EXPECT_EQ(shownEditor(), &dialog);
    EXPECT_FALSE(dialog.isSaving());
    EXPECT_EQ(messages(dialog), (QStringList{u"Title is required"_s, u"Content is required"_s,
                                             u"Include order must be an integer"_s}));
    EXPECT_FALSE(onlySnippet());

    // After a refused save, the messages follow the input: typing a title clears the title
    // message.
    typeInto(part(dialog, u"snippetEditorTitleField"_s), u"T"_s);
    EXPECT_EQ(messages(dialog),
              (QStringList{u"Content is required"_s, u"Include order must be an integer"_s}));
    // Turning include off drops the order message, since the order is no longer used.
    part<QCheckBox>(dialog, u"snippetEditorIncludeSwitch"_s)->setChecked(false);
    settle();
    EXPECT_EQ(messages(dialog), QStringList{u"Content is required"_s});
    // Content clears the last message, so none remain.
    part<QPlainTextEdit>(dialog, u"snippetEditorContentField"_s)->setPlainText(u"C"_s);
    settle();
    EXPECT_TRUE(messages(dialog).isEmpty());
}

TEST_F(SnippetEditorTest, EnterInTheContentAddsALineAndControlEnterSaves)
{
    SnippetEditorDialog& dialog = openEditorFor(std::nullopt);
    fill(dialog, {u"Keys"_s, u"first"_s, QString(), false});
    auto* content = part<QPlainTextEdit>(dialog, u"snippetEditorContentField"_s);
    content->setFocus();
    content->moveCursor(QTextCursor::End);
    // Return and keypad Enter each add a newline instead of saving, which gives the blank line
    // between first and second.
    QTest::keyClick(content, Qt::Key_Return);
    QTest::keyClick(content, Qt::Key_Enter, Qt::KeypadModifier);
    typeInto(content, u"second"_s);
    EXPECT_EQ(shownEditor(), &dialog);
    EXPECT_EQ(dialog.fields().content, u"first\n\nsecond"_s);

    // Control with Return saves from the multi-line field and closes the editor.
    QTest::keyClick(content, Qt::Key_Return, Qt::ControlModifier);
    settle();
    EXPECT_EQ(shownEditor(), nullptr);
    EXPECT_EQ(onlySnippet()->content, u"first\n\nsecond"_s);
}

TEST_F(SnippetEditorTest, PlainEnterInAOneLineFieldSavesNothingControlOrMetaEnterSaves)
{
    SnippetEditorDialog& first = openEditorFor(std::nullopt);
    fill(first, {u"By title"_s, u"body"_s, u"2"_s, true});
    // In each one-line field, both Return and keypad Enter must leave the dialog open and store
    // nothing.
    for (const QString& key : {u"snippetEditorTitleField"_s, u"snippetEditorIncludeOrderField"_s}) {
        SCOPED_TRACE(key.toStdString());
        QWidget* field = part(first, key);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
        settle();
        EXPECT_EQ(shownEditor(), &first);
        EXPECT_FALSE(onlySnippet());
    }
    // Control-Return saves from the title field.
    QTest::keyClick(part(first, u"snippetEditorTitleField"_s), Qt::Key_Return, Qt::ControlModifier);
    settle();
    EXPECT_EQ(shownEditor(), nullptr);

    SnippetEditorDialog& second = openEditorFor(u"By title"_s);
    // Meta-Return also saves, here from the content field while editing the same snippet. The
    // content is unchanged by the key.
    QTest::keyClick(part(second, u"snippetEditorContentField"_s), Qt::Key_Return, Qt::MetaModifier);
    settle();
    EXPECT_EQ(shownEditor(), nullptr);
    EXPECT_EQ(onlySnippet()->content, u"body"_s);
}

// A failed save used to leave the editor saving for good, silently: Save did nothing more and
// Cancel lost the text. Now the failure is told, the text stays, and Save works again.
TEST_F(SnippetEditorTest, AFailedSaveIsToldKeepsTheFieldsAndAllowsSavingAgain)
{
    SnippetEditorDialog& dialog = openEditorFor(std::nullopt);
    fill(dialog, {u"Kept"_s, u"typed text"_s, u"2"_s, true});
    // A temporary trigger aborts every insert into snippets with the message 'refused', so the
    // save fails inside the database.
    db().executeScript(u"CREATE TEMP TRIGGER refuse BEFORE INSERT ON snippets "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END;"_s);

    dialog.saveButton()->click();
    settle();
    ASSERT_EQ(toasts.size(), 1);
    // The toast carries the database's message text and is shown with the error tone.
    EXPECT_TRUE(toasts.front().contains(u"refused"_s)) << toasts.front().toStdString();
    EXPECT_EQ(toastTones.front(), PromptCopyToastTone::error);
    EXPECT_EQ(shownEditor(), &dialog);
    // After the failure the dialog is no longer saving, and every typed field is still in place.
    EXPECT_FALSE(dialog.isSaving());
    EXPECT_EQ(dialog.fields().title, u"Kept"_s);
    EXPECT_EQ(dialog.fields().content, u"typed text"_s);
    EXPECT_EQ(dialog.fields().includeOrder, u"2"_s);
    EXPECT_FALSE(onlySnippet());

    // Once the trigger is dropped, a second click on the same dialog saves and closes it.
    db().executeScript(u"DROP TRIGGER refuse;"_s);
    dialog.saveButton()->click();
    settle();
    EXPECT_EQ(shownEditor(), nullptr);
    EXPECT_EQ(onlySnippet()->title, u"Kept"_s);
}

} // namespace
} // namespace vellora
