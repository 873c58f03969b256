#pragma once

#include "presentation/theme/app_theme_catalog.h"

#include <QObject>

namespace vellora {

// The active theme as the views use it: they show it and ask for another. The shell holds it
// and stores the choice.
class AppThemeSelection : public QObject
{
    Q_OBJECT

public:
    ~AppThemeSelection() override;

    virtual AppThemeId selectedThemeId() const = 0;
    virtual const VelloraThemeDefinition& selectedTheme() const = 0;
    // Makes `id` the active theme.
    virtual void selectTheme(AppThemeId id) = 0;

signals:
    void changed();

protected:
    explicit AppThemeSelection(QObject* parent = nullptr);
};

} // namespace vellora
