#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace vellora {

class ExternalUrlOpenService;
class UpdateNotificationController;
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

// Stands around the workspace content: switches the update controller on while the program is
// in the foreground and shows the banner above the content while an offer is pending.
class UpdateNotificationHost final : public QWidget
{
    Q_OBJECT

public:
    UpdateNotificationHost(QWidget* content, ExternalUrlOpenService& urlOpener,
                           QWidget* parent = nullptr);
    ~UpdateNotificationHost() override;

    // The storage scope's controller, or none (a build without the release check).
    void setController(UpdateNotificationController* controller);
    // The application's lifecycle: resumed is the only state in which checks run. Until the
    // first call the state counts as unknown.
    void setLifecycleResumed(bool resumed);
    void setTheme(const AppThemeData* theme);

    UpdateNoticeBanner* banner() const { return m_banner; }

private:
    void refresh();
    void openDownloadPage();

    ExternalUrlOpenService& m_urlOpener;
    UpdateNoticeBanner* m_banner = nullptr;
    QPointer<UpdateNotificationController> m_controller;
    std::optional<bool> m_resumed;
    bool m_opening = false;
};

} // namespace vellora
