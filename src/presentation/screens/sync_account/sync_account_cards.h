#pragma once

#include "presentation/screens/sync_account/sync_account_presentation.h"
#include "presentation/theme/app_theme_data.h"

#include <QWidget>

#include <memory>
#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QVBoxLayout;

namespace vellora {

class Clock;
class ClockAnimation;
class FlowLayout;

// The room each card keeps around its shape for its shadow. Layouts take it off the gaps they
// leave between cards, so the shapes stand as far apart as without shadows.
QMargins syncAccountCardShadowRoom(const AppThemeData& theme);
// `gap` between two card shapes as layout spacing: along the vertical or the horizontal axis.
int syncAccountCardSpacing(const AppThemeData& theme, int gap, Qt::Orientation axis);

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
    // Names what the card now holds, its body staying as it is.
    void setHeading(const QString& title, const QString& subtitle, const QString& icon);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppThemeData m_theme;
    QVBoxLayout* m_body = nullptr;
    QWidget* m_iconBadge = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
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
// When the situation changes while the card is shown, the old title and paragraph fade out as
// the new ones fade in.
class SyncAccountHeroCard final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int crossFadeMs = 220;

    SyncAccountHeroCard(Clock& clock, const AppThemeData& theme, QWidget* parent = nullptr);
    ~SyncAccountHeroCard() override;

    // `key` names the situation (sync_account_presentation::heroKey): the texts cross-fade only
    // when it changes.
    void setContent(const sync_account_presentation::HeroContent& content, const QString& key,
                    const std::optional<QString>& userEmail);
    QString title() const;
    bool isCrossFading() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class OutgoingTexts;

    QWidget* makePill(const QString& label, const QString& icon);
    void onFadeFrame();

    AppThemeData m_theme;
    QWidget* m_tile = nullptr;
    QWidget* m_texts = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
    std::optional<QString> m_key;
    std::unique_ptr<ClockAnimation> m_fade;
    OutgoingTexts* m_outgoing = nullptr;
    QGraphicsOpacityEffect* m_incoming = nullptr;
    QWidget* m_pills = nullptr;
    FlowLayout* m_pillFlow = nullptr;
    class QBoxLayout* m_head = nullptr;
};

} // namespace vellora
