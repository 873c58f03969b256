#pragma once

#include "infrastructure/storage/app_directory_service.h"
#include "presentation/theme/app_theme_data.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace vellora {

class Clock;

// Where the program keeps its files: a loading card first, then, after that frame, one card per
// folder with its label, use and selectable path (or a card saying why there are none). Listed
// once per instance; nothing here opens a folder.
class AppDirectoriesDrawerContent final : public QWidget
{
public:
    using Lister = std::function<QList<AppDirectoryDescriptor>()>;

    static inline const QString loadingKey = QStringLiteral("drawerAppDirectoriesLoading");
    static inline const QString errorKey = QStringLiteral("drawerAppDirectoriesError");
    static inline const QString emptyKey = QStringLiteral("drawerAppDirectoriesEmpty");
    static inline const QString cardKeyPrefix = QStringLiteral("drawerAppDirectoryCard-");

    AppDirectoriesDrawerContent(Lister list, Clock& clock, const AppThemeData& theme,
                                QWidget* parent = nullptr);

private:
    void showListing();
    void clear();
    void addStatusCard(const QString& key, const QString& title, const QString& message,
                       const QString& iconName, bool busy);

    Lister m_list;
    Clock& m_clock;
    AppThemeData m_theme;
    QVBoxLayout* m_column = nullptr;
};

} // namespace vellora
