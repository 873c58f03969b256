#pragma once

#include <QWidget>

#include <optional>

class QBoxLayout;
class QVBoxLayout;
class QLabel;
class QPushButton;

namespace vellora {

struct AppThemeData;

// The banner "Vellora <version> is available." with "Remind me later" and "Open download
// page". Side by side from 720 px wide, stacked below that.
class UpdateNoticeBanner final : public QWidget
{
    Q_OBJECT

public:
    explicit UpdateNoticeBanner(QWidget* parent = nullptr);

    void setVersion(const QString& version);
    void setOpening(bool opening);
    void setTheme(const AppThemeData* theme);

    QLabel* message() const { return m_message; }
    QPushButton* remindLaterButton() const { return m_remindLater; }
    QPushButton* openButton() const { return m_open; }

signals:
    void remindLaterRequested();
    void openDownloadPageRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);

    QBoxLayout* m_layout = nullptr;
    QWidget* m_messageRow = nullptr;
    QWidget* m_buttons = nullptr;
    QWidget* m_trailingSpace = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_remindLater = nullptr;
    QPushButton* m_open = nullptr;
};

// Stands around the workspace content and shows the banner above it while an update is on
// offer. It only shows what it is told and says what the user asked for; whoever places it
// runs the release check and opens the page. The banner is built at the first offer: most
// starts have none, and the banner's icon and style sheet would delay the first frame.
class UpdateNotificationHost final : public QWidget
{
    Q_OBJECT

public:
    explicit UpdateNotificationHost(QWidget* content = nullptr, QWidget* parent = nullptr);

    // The content below the banner. Content made with this host as its parent is not moved:
    // moving a built screen into another widget styles all of its widgets once more.
    void setContent(QWidget* content);

    // The version on offer; none hides the banner.
    void setOfferVersion(const std::optional<QString>& version);
    // While the download page is being opened its button is disabled.
    void setOpening(bool opening);
    void setTheme(const AppThemeData* theme);

    // None until the first offer.
    UpdateNoticeBanner* banner() const { return m_banner; }

signals:
    void remindLaterRequested();
    void openDownloadPageRequested();

private:
    UpdateNoticeBanner& shownBanner();

    QVBoxLayout* m_layout = nullptr;
    UpdateNoticeBanner* m_banner = nullptr;
    const AppThemeData* m_theme = nullptr;
    bool m_opening = false;
};

} // namespace vellora
