/*
 * Builds the full-window legal screen out of three parts: a top bar with the close button, the
 * title and a tab bar; a stacked widget holding the terms and privacy texts from
 * LegalDocumentCatalog plus an OpenSourceNoticesPane; and, in acceptance mode, a bar with the
 * agreement checkbox and the accept button. The tab bar drives the page stack, so tab labels, page
 * insertion order and the LegalDocumentTab values (terms 0, privacy 1, openSource 2) must stay in
 * the same order. The screen changes no state outside itself and closes nothing; it only emits
 * closeRequested for the close button or Escape, and accepted for the accept button with the box
 * ticked.
 */
#include "presentation/screens/legal_documents/legal_documents_screen.h"

#include "application/services/legal_document_catalog.h"
#include "presentation/screens/legal_documents/open_source_notices_pane.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/theme/app_theme_token_access.h"
#include "presentation/widgets/app_icon.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace vellora {

LegalDocumentsScreen::LegalDocumentsScreen(LegalDocumentsScreenOptions options,
                                           const LicenseNoticeRegistry& notices, Clock& clock,
                                           const AppThemeData& theme, QWidget* parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_title(options.acceptanceMode ? QStringLiteral("Legal Terms") : QStringLiteral("Legal"))
{
    setObjectName(QStringLiteral("legalDocumentsScreen"));
    setAccessibleName(m_title);
    setFocusPolicy(Qt::StrongFocus);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // buildTopBar creates m_tabs, so it must run before the connect and the setCurrentTab call
    // below, both of which dereference it.
    page->addWidget(buildTopBar(theme));

    // The page stack must exist before buildDocument runs, because the text views are parented to
    // m_pages.
    m_pages = new QStackedWidget(this);
    m_terms = buildDocument(LegalDocumentCatalog::termsText(), QStringLiteral("legalTermsText"));
    m_privacy =
        buildDocument(LegalDocumentCatalog::privacyText(), QStringLiteral("legalPrivacyText"));
    m_notices = new OpenSourceNoticesPane(notices, clock, theme, m_pages);
    // Insertion order gives the pages indices 0, 1 and 2, matching the tab labels and the enum;
    // reordering only one side makes currentTab and setCurrentTab point at the wrong page.
    m_pages->addWidget(m_terms);
    m_pages->addWidget(m_privacy);
    m_pages->addWidget(m_notices);
    page->addWidget(m_pages, 1);
    // The link runs one way only, from tab to page; code that changes the page directly must also
    // move the tab, as setCurrentTab does.
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);

    // Added after the pages, which take stretch 1, so the acceptance bar stays pinned at the
    // bottom.
    if (options.acceptanceMode)
        page->addWidget(buildAcceptanceBar(theme));
    // Sets both tab and page explicitly, so they agree even when the tab index does not change and
    // the tab bar emits no currentChanged.
    setCurrentTab(options.initialTab);
}

QWidget* LegalDocumentsScreen::buildTopBar(const AppThemeData& theme)
{
    auto* bar = new QWidget(this);
    setAppStyleClass(bar, AppStyleClass::surfaceProperty, AppStyleClass::topBar);
    bar->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(8, 6, 16, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    auto* close = new QToolButton(bar);
    close->setObjectName(QStringLiteral("legalDocumentsCloseButton"));
    // Icon is tinted with the theme's onSurface colour at 22 px, the same as the icon size set
    // next.
    close->setIcon(app_icon::icon(u"close", QColor::fromRgba(theme.colorScheme.onSurface), 22));
    close->setIconSize(QSize(22, 22));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    // The click is only forwarded as a signal; whoever shows the screen decides whether to close
    // it.
    connect(close, &QToolButton::clicked, this, &LegalDocumentsScreen::closeRequested);
    auto* title = new QLabel(m_title, bar);
    title->setObjectName(QStringLiteral("legalDocumentsTitle"));
    title->setTextFormat(Qt::PlainText);
    setAppStyleClass(title, AppStyleClass::textStyleProperty, "titleLarge");
    row->addWidget(close);
    row->addWidget(title, 1);
    column->addLayout(row);

    m_tabs = new QTabBar(bar);
    m_tabs->setObjectName(QStringLiteral("legalDocumentsTabBar"));
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setDrawBase(false);
    // Label order must match the page order in the constructor and the LegalDocumentTab values.
    for (const char* label : {"Terms of Use", "Privacy Policy", "Open Source Notices"})
        m_tabs->addTab(QString::fromLatin1(label));
    column->addWidget(m_tabs);
    return bar;
}

// Returns a read-only, selectable plain-text view parented to the page stack; `key` becomes its
// object name.
QTextEdit* LegalDocumentsScreen::buildDocument(const QString& text, const QString& key)
{
    auto* view = new QTextEdit(m_pages);
    view->setObjectName(key);
    view->setReadOnly(true);
    // Rich text is refused and the text is set with setPlainText, so catalogue markup characters
    // appear literally.
    view->setAcceptRichText(false);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setFrameShape(QFrame::NoFrame);
    view->setPlainText(text);
    // The 145% proportional line height is merged into every block only after the text is set,
    // because the selection covers just the blocks that already exist.
    QTextCursor all(view->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat spacing;
    spacing.setLineHeight(145, QTextBlockFormat::ProportionalHeight);
    all.mergeBlockFormat(spacing);
    view->document()->setDocumentMargin(20);
    // The accessible name is the text's first line; for "Terms of Use\nText..." it is "Terms of
    // Use", and a text without a newline uses the whole text.
    view->setAccessibleName(text.section(u'\n', 0, 0));
    return view;
}

QWidget* LegalDocumentsScreen::buildAcceptanceBar(const AppThemeData& theme)
{
    auto* bar = new QWidget(this);
    auto* outer = new QVBoxLayout(bar);
    outer->setContentsMargins(16, 10, 16, 16);
    outer->setSpacing(10);

    auto* frame = new QWidget(bar);
    frame->setObjectName(QStringLiteral("legalAcceptanceControlsFrame"));
    frame->setAttribute(Qt::WA_StyledBackground);
    const MaterialColorScheme& scheme = theme.colorScheme;
    const QColor highlight = QColor::fromRgba(scheme.primaryContainer);
    const QColor border = QColor::fromRgba(scheme.primary);
    // Tints the frame with primaryContainer at alpha 90 of 255 and a primary border at alpha 140;
    // the object-name selector keeps the style off the frame's children.
    frame->setStyleSheet(
        QStringLiteral("#legalAcceptanceControlsFrame { background: rgba(%1, %2, %3, 90); "
                       "border: 1px solid rgba(%4, %5, %6, 140); border-radius: 14px; }")
            .arg(highlight.red())
            .arg(highlight.green())
            .arg(highlight.blue())
            .arg(border.red())
            .arg(border.green())
            .arg(border.blue()));
    auto* frameRow = new QHBoxLayout(frame);
    frameRow->setContentsMargins(12, 10, 12, 10);
    auto* checkbox = new QCheckBox(frame);
    checkbox->setObjectName(QStringLiteral("legalAcceptanceCheckbox"));
    checkbox->setAccessibleName(LegalDocumentCatalog::acceptanceSentence);
    auto* sentence = new QLabel(LegalDocumentCatalog::acceptanceSentence, frame);
    sentence->setTextFormat(Qt::PlainText);
    sentence->setWordWrap(true);
    // The buddy only gives keyboard mnemonic focus; mouse clicks on the sentence are handled by
    // the event filter installed below.
    sentence->setBuddy(checkbox);
    setAppStyleClass(sentence, AppStyleClass::textStyleProperty, "bodyMedium");
    // The sentence is the checkbox's label: a click on it ticks the box.
    sentence->installEventFilter(this);
    frameRow->addWidget(checkbox, 0, Qt::AlignTop);
    frameRow->addWidget(sentence, 1);
    outer->addWidget(frame);

    auto* accept = new QPushButton(QStringLiteral("Accept and Continue"), bar);
    accept->setObjectName(QStringLiteral("legalAcceptContinueButton"));
    accept->setAccessibleName(accept->text());
    setAppStyleClass(accept, AppStyleClass::buttonProperty, AppStyleClass::filledButton);
    accept->setIcon(app_icon::icon(u"check", QColor::fromRgba(scheme.onPrimary), 20));
    accept->setMinimumHeight(48);
    // Starts disabled and follows the checkbox through the toggled connection, so it can only be
    // pressed while the box is ticked.
    accept->setEnabled(false);
    connect(checkbox, &QCheckBox::toggled, accept, &QPushButton::setEnabled);
    connect(accept, &QPushButton::clicked, this, [this, checkbox] {
        // Checks the box again at click time, so a programmatic click on the button cannot emit
        // accepted while unticked.
        if (checkbox->isChecked())
            emit accepted();
    });
    outer->addWidget(accept);
    // Stored only for eventFilter; outside acceptance mode both stay null, which is why the filter
    // tests m_checkbox.
    m_sentence = sentence;
    m_checkbox = checkbox;
    return bar;
}

QString LegalDocumentsScreen::title() const
{
    return m_title;
}

LegalDocumentTab LegalDocumentsScreen::currentTab() const
{
    // The tab index maps straight onto the enum because the three tabs are added in enum order.
    return static_cast<LegalDocumentTab>(m_tabs->currentIndex());
}

void LegalDocumentsScreen::setCurrentTab(LegalDocumentTab tab)
{
    m_tabs->setCurrentIndex(static_cast<int>(tab));
    m_pages->setCurrentIndex(static_cast<int>(tab));
}

// Only the two catalogue documents are text views; the notices tab is reached through noticesPane
// instead.
QTextEdit* LegalDocumentsScreen::documentView(LegalDocumentTab tab) const
{
    switch (tab) {
    case LegalDocumentTab::terms:
        return m_terms;
    case LegalDocumentTab::privacy:
        return m_privacy;
    case LegalDocumentTab::openSource:
        return nullptr;
    }
    // Reached only for values outside the three enumerators.
    return nullptr;
}

bool LegalDocumentsScreen::eventFilter(QObject* watched, QEvent* event)
{
    // A release of any mouse button on the sentence toggles the box; the event is not consumed, so
    // the label still gets it.
    if (watched == m_sentence && event->type() == QEvent::MouseButtonRelease && m_checkbox)
        m_checkbox->toggle();
    return QWidget::eventFilter(watched, event);
}

void LegalDocumentsScreen::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Escape closes; with any modifier held the key goes on to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        emit closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LegalDocumentsScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Paints from the theme copy taken at construction, so the gradient does not follow later
    // theme changes.
    paintAppPageGradient(painter, rect(), m_theme);
}

} // namespace vellora

#include "moc_legal_documents_screen.cpp"
