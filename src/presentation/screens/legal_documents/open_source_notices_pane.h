#pragma once

#include "presentation/screens/legal_documents/license_notices.h"
#include "presentation/theme/app_theme_data.h"

#include <QWidget>

#include <optional>

class QLabel;
class QListWidget;
class QStackedLayout;
class QTextEdit;

namespace vellora {

class Clock;

// The third tab of the legal screen: the packages whose notices the program carries, beside the
// selected package's notices. The registry is asked once, when the pane is first shown; until it
// answers a ring spins, a failure shows its text, an empty answer says so.
class OpenSourceNoticesPane final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int listWidth = 320;
    static constexpr int detailMaxWidth = 800;

    OpenSourceNoticesPane(const LicenseNoticeRegistry& registry, Clock& clock,
                          const AppThemeData& theme, QWidget* parent = nullptr);

    // Package names in the order listed; empty until loaded.
    QStringList packageNames() const;
    int selectedIndex() const { return m_selected; }
    void selectPackage(int index);
    // What the pane shows instead of the notices: the wait, the failure or the empty answer.
    std::optional<QString> messageText() const;
    bool isLoading() const;
    QTextEdit* detailText() const { return m_detailText; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void showNotices(std::vector<OpenSourcePackageNotice> notices);
    void showMessage(const QString& text);
    QWidget* buildNoticesView();

    const LicenseNoticeRegistry& m_registry;
    bool m_requested = false;
    std::vector<OpenSourcePackageNotice> m_notices;
    int m_selected = 0;

    QStackedLayout* m_stack = nullptr;
    QWidget* m_loading = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_noticesView = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_detailTitle = nullptr;
    QLabel* m_detailCount = nullptr;
    QTextEdit* m_detailText = nullptr;
};

} // namespace vellora
