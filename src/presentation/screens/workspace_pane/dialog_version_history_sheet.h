#pragma once

#include "domain/models/rows/dialog_version.h"
#include "presentation/theme/app_theme_data.h"
#include "presentation/widgets/docked_modal_sheet.h"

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
// window; it follows new versions while open. Manual saves offer to copy their text.
class DialogVersionHistorySheet final : public DockedModalSheet
{
    Q_OBJECT

public:
    static inline const QString sheetKey = QStringLiteral("dialogVersionHistorySheet");
    static inline const QString emptyText = QStringLiteral("No saved versions yet.");
    static inline const QString copiedText = QStringLiteral("Version text copied.");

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

protected:
    int panelHeight(int layerHeight) const override;

private:
    void showVersions();
    QWidget* versionRow(const DialogVersion& version);
    void copyVersionText(const QString& text);

    std::unique_ptr<sql::WatchedQuery<std::vector<DialogVersion>>> m_versions;
    Services m_services;
    AppThemeData m_theme;
    QStackedWidget* m_pages;
    QScrollArea* m_list;
};

// Opens the version history of `dialogId` over `context`'s window.
DialogVersionHistorySheet* showDialogVersionHistory(QWidget& context,
                                                    const DialogVersionRepository& versions,
                                                    const QString& dialogId,
                                                    DialogVersionHistorySheet::Services services,
                                                    const AppThemeData& theme);

} // namespace vellora
