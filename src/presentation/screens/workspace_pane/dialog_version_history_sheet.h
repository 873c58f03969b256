#pragma once

#include "domain/models/rows/dialog_version.h"
#include "presentation/theme/app_theme_data.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QScrollArea;
class QStackedWidget;

namespace vellora {

class DialogVersionRepository;
class PlainTextClipboard;

namespace sql {
template<typename T>
class WatchedQuery;
}

// The saved versions of one prompt, newest first, on a modal panel docked to the bottom of the
// window; it follows new versions while open. A press outside the panel or Escape closes it.
// Manual saves offer to copy their text. It deletes itself once closed.
class DialogVersionHistorySheet final : public QWidget
{
    Q_OBJECT

public:
    static inline const QString sheetKey = QStringLiteral("dialogVersionHistorySheet");
    static inline const QString emptyText = QStringLiteral("No saved versions yet.");
    static inline const QString copiedText = QStringLiteral("Version text copied.");
    static constexpr int maxWidth = 640;
    static constexpr int cornerRadius = 28;

    struct Services
    {
        PlainTextClipboard& clipboard;
        // A success (true) or an error toast.
        std::function<void(const QString& message, bool success)> showToast;
    };

    DialogVersionHistorySheet(
        QWidget& window, std::unique_ptr<sql::WatchedQuery<std::vector<DialogVersion>>> versions,
        Services services, const AppThemeData& theme);
    ~DialogVersionHistorySheet() override;

    QWidget* panel() const { return m_panel; }
    void close();

signals:
    void closed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showVersions();
    QWidget* versionRow(const DialogVersion& version);
    void copyVersionText(const QString& text);
    void placePanel();

    std::unique_ptr<sql::WatchedQuery<std::vector<DialogVersion>>> m_versions;
    Services m_services;
    AppThemeData m_theme;
    QWidget* m_panel;
    QStackedWidget* m_pages;
    QScrollArea* m_list;
    bool m_closed = false;
};

// Opens the version history of `dialogId` over `context`'s window.
DialogVersionHistorySheet* showDialogVersionHistory(QWidget& context,
                                                    const DialogVersionRepository& versions,
                                                    const QString& dialogId,
                                                    DialogVersionHistorySheet::Services services,
                                                    const AppThemeData& theme);

} // namespace vellora
