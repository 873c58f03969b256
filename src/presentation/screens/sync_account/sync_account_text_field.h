#pragma once

#include "presentation/theme/app_theme_data.h"

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

namespace vellora {

class TextEditingController;

// What kind of text a field takes.
enum class SyncAccountFieldKind
{
    plain,
    email,
    // Shown as "•" per character; never read out, never predicted.
    password,
    // The first six decimal digits of whatever is typed or pasted.
    code,
};

struct SyncAccountTextFieldOptions
{
    QString label;
    QString iconName;
    // The field's object name.
    QString key;
    SyncAccountFieldKind kind = SyncAccountFieldKind::plain;
};

// The one-line field of the account forms: its label above, a leading icon, the text on the
// panel surface in an outline rounded by 18 px (the primary colour while focused, the error
// colour while an error shows) and the error text under it. It edits the controller's text both
// ways.
class SyncAccountTextField final : public QWidget
{
    Q_OBJECT

public:
    SyncAccountTextField(TextEditingController& controller, SyncAccountTextFieldOptions options,
                         const AppThemeData& theme, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    void setErrorText(const std::optional<QString>& error);
    std::optional<QString> errorText() const;

signals:
    // The user changed the text (not the host).
    void edited();

private:
    void applyLook();

    SyncAccountTextFieldOptions m_options;
    AppThemeData m_theme;
    QLineEdit* m_edit = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace vellora
