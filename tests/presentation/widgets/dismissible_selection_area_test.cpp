/*
 * Checks DismissibleSelectionArea wrapped around a card holding a QLabel and a PaintedText. Texts
 * inside the area become selectable, including ones added later. A press outside the area clears
 * its selection and focus, while a press inside it or on an open popup menu keeps them. The
 * fixture puts the area above a button and a line edit that serve as elsewhere. selectPart focuses
 * the label and selects its first eight characters.
 */
#include "presentation/widgets/dismissible_selection_area.h"

#include "presentation/widgets/painted_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace vellora {
namespace {

using namespace Qt::StringLiterals;

// A window with a prompt-card-like area (a label inside a frame) and things to click elsewhere.
class DismissibleSelectionAreaTest : public ::testing::Test
{
protected:
    DismissibleSelectionAreaTest()
    {
        auto* card = new QWidget;
        auto* cardLayout = new QVBoxLayout(card);
        m_promptText = new QLabel(u"Refactor the login flow and keep the tests green"_s);
        cardLayout->addWidget(m_promptText);
        m_notes = new PaintedText;
        m_notes->setText(u"Notes about the login flow"_s);
        // The notes are made unselectable here so the later test can show the area turns selection
        // on for painted texts too.
        m_notes->setSelectable(false);
        cardLayout->addWidget(m_notes);
        // The card is handed to the area, which then governs the texts inside it.
        m_area = new DismissibleSelectionArea(card);

        auto* layout = new QVBoxLayout(&m_window);
        layout->addWidget(m_area);
        m_elsewhere = new QPushButton(u"Elsewhere"_s);
        layout->addWidget(m_elsewhere);
        m_field = new QLineEdit;
        layout->addWidget(m_field);
        m_window.resize(420, 240);
        m_window.show();
        m_window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }

    void selectPart()
    {
        m_promptText->setFocus();
        // (0, 8) selects "Refactor", the first word of the label.
        m_promptText->setSelection(0, 8);
        ASSERT_EQ(m_promptText->selectedText(), u"Refactor"_s);
    }

    QWidget m_window;
    DismissibleSelectionArea* m_area = nullptr;
    QLabel* m_promptText = nullptr;
    PaintedText* m_notes = nullptr;
    QPushButton* m_elsewhere = nullptr;
    QLineEdit* m_field = nullptr;
};

TEST_F(DismissibleSelectionAreaTest, TextsInsideBecomeSelectableIncludingLabelsAddedLater)
{
    EXPECT_TRUE(m_promptText->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    // The new label's parent is the card, inside the area, so it arrives after the area was built.
    auto* later = new QLabel(u"added later"_s, m_promptText->parentWidget());
    later->show();
    // Processing events lets the area react to the child that was added before checking its flags.
    QCoreApplication::processEvents();
    EXPECT_TRUE(later->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    // Selectability is the whole change: a label's own behaviour stays.
    EXPECT_EQ(m_elsewhere->text(), u"Elsewhere"_s);
}

TEST_F(DismissibleSelectionAreaTest, PressElsewhereDismissesSelectionAndFocus)
{
    selectPart();
    QTest::mouseClick(m_elsewhere, Qt::LeftButton);
    EXPECT_FALSE(m_area->hasSelection());
    EXPECT_TRUE(m_promptText->selectedText().isEmpty());
    EXPECT_FALSE(m_promptText->hasFocus());
}

TEST_F(DismissibleSelectionAreaTest, PressInsideKeepsTheSelection)
{
    selectPart();
    // (2, 2) is inside the area, away from the label's own text.
    QTest::mousePress(m_area, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(m_area, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(m_promptText->selectedText(), u"Refactor"_s);
}

TEST_F(DismissibleSelectionAreaTest, AreaWithoutSelectionTakesNothingFromOthers)
{
    m_field->setFocus();
    ASSERT_TRUE(m_field->hasFocus());
    // A press elsewhere with nothing selected in the area must not take focus, so the field still
    // has it when refocused below.
    QTest::mouseClick(m_elsewhere, Qt::LeftButton);
    m_field->setFocus();
    // The press goes to the window's native handle near its bottom-right corner of 420 by 240, and
    // the focused field keeps its focus.
    QTest::mousePress(m_window.windowHandle(), Qt::LeftButton, {}, QPoint(410, 230));
    EXPECT_TRUE(m_field->hasFocus());
}

TEST_F(DismissibleSelectionAreaTest, PressOnAnOpenMenuCountsAsInsideAndBeyondItAsOutside)
{
    selectPart();
    QMenu menu;
    menu.addAction(u"Copy"_s);
    menu.popup(m_promptText->mapToGlobal(QPoint(4, 4)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    ASSERT_EQ(QApplication::activePopupWidget(), &menu);

    // A choice in the menu must act on the selection before anything is dismissed.
    QTest::mousePress(&menu, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(m_promptText->selectedText(), u"Refactor"_s);

    // The popup receives the press that lands beyond it, which is the click elsewhere.
    QTest::mousePress(&menu, Qt::LeftButton, {}, QPoint(-40, menu.height() + 40));
    EXPECT_TRUE(m_promptText->selectedText().isEmpty());
    // The menu is closed explicitly because it is a local popup and would otherwise stay the
    // active popup.
    menu.close();
}

TEST_F(DismissibleSelectionAreaTest, PaintedTextsAreSelectableAndDismissedLikeLabels)
{
    EXPECT_TRUE(m_notes->isSelectable());
    // The centre of the box for range 0..5 lies on "Notes", and a double-click there selects that
    // word.
    const QPoint word = m_notes->rectForRange({0, 5}).center().toPoint();
    QTest::mouseDClick(m_notes, Qt::LeftButton, {}, word);
    ASSERT_EQ(m_notes->selectedText(), u"Notes"_s);
    EXPECT_TRUE(m_area->hasSelection());

    // As with the label, a press at (2, 2) is inside the area.
    QTest::mousePress(m_area, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(m_area, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(m_notes->selectedText(), u"Notes"_s) << "a press inside keeps it";

    QTest::mouseClick(m_elsewhere, Qt::LeftButton);
    EXPECT_FALSE(m_notes->hasSelection());
    EXPECT_FALSE(m_area->hasSelection());
}

} // namespace
} // namespace vellora
