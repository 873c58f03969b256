#pragma once

#include "presentation/screens/sync_account/sync_account_presentation.h"
#include "presentation/theme/app_theme_data.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace vellora {

class FlowLayout;

// The rounded card every panel of the account screen sits in: an icon badge on the accent
// gradient, the title, an optional subtitle and the body below. Compact cards are the smaller
// ones of the side column.
class SyncAccountInfoCard final : public QWidget
{
    Q_OBJECT

public:
    SyncAccountInfoCard(const QString& title, const QString& subtitle, const QString& icon,
                        bool compact, const AppThemeData& theme, QWidget* parent = nullptr);

    QVBoxLayout* body() const { return m_body; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppThemeData m_theme;
    QVBoxLayout* m_body = nullptr;
};

// Lines one under another; a line holding ": " shows its label small and muted and its value
// beside it. Every text is plain: addresses and names from the service are never markup.
class SyncAccountFactLines final : public QWidget
{
    Q_OBJECT

public:
    explicit SyncAccountFactLines(const QString& key, QWidget* parent = nullptr);

    void setLines(const QStringList& lines);
    const QStringList& lines() const { return m_lines; }

private:
    QStringList m_lines;
    QVBoxLayout* m_column = nullptr;
};

// The card at the top of the screen: the logo, the account situation in a title and a
// paragraph, and pills for the situation, the local-first workspace and the signed-in e-mail.
class SyncAccountHeroCard final : public QWidget
{
    Q_OBJECT

public:
    explicit SyncAccountHeroCard(const AppThemeData& theme, QWidget* parent = nullptr);

    void setContent(const sync_account_presentation::HeroContent& content,
                    const std::optional<QString>& userEmail);
    QString title() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makePill(const QString& label, const QString& icon);

    AppThemeData m_theme;
    QWidget* m_tile = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
    QWidget* m_pills = nullptr;
    FlowLayout* m_pillFlow = nullptr;
    class QBoxLayout* m_head = nullptr;
};

} // namespace vellora
