#pragma once

#include "presentation/theme/app_theme_data.h"

#include <QWidget>

class QCheckBox;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTextEdit;

namespace vellora {

class Clock;
class LicenseNoticeRegistry;
class OpenSourceNoticesPane;

enum class LegalDocumentTab
{
    terms,
    privacy,
    openSource,
};

struct LegalDocumentsScreenOptions
{
    // With the checkbox and "Accept and Continue" under the tabs.
    bool acceptanceMode = false;
    LegalDocumentTab initialTab = LegalDocumentTab::terms;
};

// The program's legal documents over the whole window: a bar with the close button and the title
// ("Legal", or "Legal Terms" when they are to be accepted), the tabs "Terms of Use", "Privacy
// Policy" and "Open Source Notices", and in acceptance mode the sentence to agree to with its
// checkbox and the button that accepts. The texts are shown exactly as the catalogue holds them,
// as plain selectable text. The screen stores nothing; it only says what the user did.
class LegalDocumentsScreen final : public QWidget
{
    Q_OBJECT

public:
    LegalDocumentsScreen(LegalDocumentsScreenOptions options, const LicenseNoticeRegistry& notices,
                         Clock& clock, const AppThemeData& theme, QWidget* parent = nullptr);

    QString title() const;
    LegalDocumentTab currentTab() const;
    void setCurrentTab(LegalDocumentTab tab);
    QTabBar* tabBar() const { return m_tabs; }
    // The shown text of a document tab; none for the notices.
    QTextEdit* documentView(LegalDocumentTab tab) const;
    OpenSourceNoticesPane* noticesPane() const { return m_notices; }

signals:
    // The close button or Escape.
    void closeRequested();
    // "Accept and Continue" with the box checked.
    void accepted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildTopBar(const AppThemeData& theme);
    QTextEdit* buildDocument(const QString& text, const QString& key);
    QWidget* buildAcceptanceBar(const AppThemeData& theme);

    AppThemeData m_theme;
    QString m_title;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_pages = nullptr;
    QTextEdit* m_terms = nullptr;
    QTextEdit* m_privacy = nullptr;
    OpenSourceNoticesPane* m_notices = nullptr;
    QWidget* m_sentence = nullptr;
    QCheckBox* m_checkbox = nullptr;
};

} // namespace vellora
