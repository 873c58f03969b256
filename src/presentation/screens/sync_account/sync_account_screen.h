#pragma once

#include "presentation/screens/sync_account/sync_account_screen_controller.h"
#include "presentation/theme/app_theme_data.h"

#include <QWidget>

class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;

namespace vellora {

class AccountActionButton;
class Clock;
class CommandToasts;
class LocalLegalAcceptanceController;
class SyncAccountFactLines;
class SyncAccountHeroCard;
class SyncAccountInfoCard;

// What the account screen needs besides the account services.
struct SyncAccountScreenEnvironment
{
    Clock& clock;
    CommandToasts& toasts;
    AppLogger& logger;
    LocalLegalAcceptanceController& legalAcceptances;
    AppThemeData theme;
};

// The full-page sync account screen: the hero card, the primary panel (sign-in, registration,
// e-mail code, password reset, device session refresh or the session actions) and the side
// column with the session, the library binding and the client device. Every change of the
// session, the binding or the screen's own state rebuilds what it shows.
class SyncAccountScreen final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maximumContentWidth = 980;
    static constexpr int maximumPrimaryWidth = 560;

    SyncAccountScreen(SyncAccountServices services, SyncAccountInitialMode initialMode,
                      SyncAccountScreenEnvironment environment, QWidget* parent = nullptr);
    ~SyncAccountScreen() override;

    SyncAccountScreenController& controller() const { return *m_controller; }
    bool columnsSideBySide() const { return m_sideBySide; }

signals:
    void closeRequested();
    // The binding's review was asked for (its card's button or the initial review).
    void libraryBindingReviewRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The scroll bar coming or going changes the width the columns share.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class LegalAcceptance;

    QWidget* buildTopBar();
    void rebuild();
    void rebuildPrimary();
    QWidget* buildPrimaryContent(sync_account_presentation::Panel panel);
    void refreshPrimaryFlags();
    void placeColumns();
    void openLibraryBindingResolution();
    void showNotice(const sync_account_presentation::Notice& notice);

    SyncAccountScreenEnvironment m_environment;
    std::unique_ptr<LegalAcceptance> m_legal;
    SyncAccountScreenController* m_controller = nullptr;

    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    SyncAccountHeroCard* m_hero = nullptr;
    QBoxLayout* m_columns = nullptr;
    QWidget* m_primarySlot = nullptr;
    QWidget* m_secondary = nullptr;
    SyncAccountInfoCard* m_primaryCard = nullptr;
    std::optional<sync_account_presentation::Panel> m_shownPanel;
    QWidget* m_form = nullptr;
    AccountActionButton* m_logout = nullptr;
    SyncAccountFactLines* m_status = nullptr;
    SyncAccountFactLines* m_bindingFacts = nullptr;
    QLabel* m_bindingDetail = nullptr;
    QWidget* m_reviewOffer = nullptr;
    QLabel* m_bindingHint = nullptr;
    QPushButton* m_review = nullptr;
    QLabel* m_deviceId = nullptr;
    bool m_sideBySide = false;
    bool m_initialReviewScheduled = false;
};

} // namespace vellora
