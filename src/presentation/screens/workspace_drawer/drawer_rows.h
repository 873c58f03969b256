#pragma once

#include "presentation/theme/app_theme_data.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace vellora {

// A rounded square with a left-to-right gradient of two colours carrying a white icon: the badge
// at the start of every drawer row.
class GradientIconBadge final : public QWidget
{
public:
    static constexpr int extent = 32;

    GradientIconBadge(const QString& iconName, QColor start, QColor end, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_iconName;
    QColor m_start;
    QColor m_end;
};

// An on/off switch painted from the theme; a click flips it and emits `clicked(newValue)`.
class DrawerSwitch final : public QAbstractButton
{
public:
    explicit DrawerSwitch(const AppThemeData& theme, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {40, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppThemeData m_theme;
};

// The tint of a row that stands apart (rename and delete a project).
struct DrawerTileTint
{
    QColor surface;
    QColor border;
};

// One drawer entry: the badge, the title (bold), the subtitle when it has text, an optional
// trailing control and a chevron, on a rounded outlined surface that is one tap target. Its
// accessible name is its title.
class DrawerMenuTile : public QAbstractButton
{
    Q_OBJECT

public:
    struct Look
    {
        QString title;
        QString subtitle;
        QString iconName;
        QColor badgeStart;
        QColor badgeEnd;
        std::optional<DrawerTileTint> tint = std::nullopt;
    };

    DrawerMenuTile(const Look& look, const AppThemeData& theme, QWidget* parent = nullptr);

    void setSubtitle(const QString& subtitle);
    QString subtitle() const;
    // Placed before the chevron; the tile owns it.
    void setTrailing(QWidget* control);
    // As tall as its wrapped texts.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    const AppThemeData& theme() const { return m_theme; }

private:
    AppThemeData m_theme;
    std::optional<DrawerTileTint> m_tint;
    QLabel* m_subtitle = nullptr;
    QBoxLayout* m_row = nullptr;
};

// A tile with a switch: a tap on the row or on the switch flips the setting once.
class DrawerSwitchTile final : public DrawerMenuTile
{
    Q_OBJECT

public:
    DrawerSwitchTile(const Look& look, bool on, const AppThemeData& theme,
                     QWidget* parent = nullptr);

    bool isOn() const;
    void setOn(bool on);
    DrawerSwitch& toggle() const { return *m_switch; }

signals:
    void changeRequested(bool on);

private:
    DrawerSwitch* m_switch = nullptr;
};

// A tile with a compact segmented button under its title: exactly the current segment is
// selected; choosing another emits its index, choosing the selected one nothing.
class DrawerSegmentedTile final : public QWidget
{
    Q_OBJECT

public:
    DrawerSegmentedTile(const DrawerMenuTile::Look& look, const QStringList& segments, int current,
                        int segmentInset, const AppThemeData& theme, QWidget* parent = nullptr);

    void setCurrent(int index);
    int current() const { return m_current; }
    void setSubtitle(const QString& subtitle);
    QPushButton* segment(int index) const;

signals:
    void segmentChosen(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppThemeData m_theme;
    QLabel* m_subtitle = nullptr;
    QList<QPushButton*> m_segments;
    int m_current = 0;
};

// A section's title in small bold letters with a fading line after it.
class DrawerSectionSeparator final : public QWidget
{
public:
    DrawerSectionSeparator(const QString& title, const AppThemeData& theme,
                           QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    AppThemeData m_theme;
};

// A section whose header flips it open and closed; closed at first. Its rows are made by
// `buildBody` at each opening and discarded at each closing.
class ExpandableDrawerSection final : public QWidget
{
    Q_OBJECT

public:
    using BodyFactory = std::function<QWidget*(QWidget& parent)>;

    ExpandableDrawerSection(const QString& title, const QString& key, BodyFactory buildBody,
                            const AppThemeData& theme, QWidget* parent = nullptr);

    bool isExpanded() const;
    void setExpanded(bool expanded);
    QAbstractButton& header() const { return *m_header; }
    QWidget* body() const { return m_body; }

private:
    BodyFactory m_buildBody;
    QAbstractButton* m_header = nullptr;
    QWidget* m_body = nullptr;
};

// The card that heads the drawer: how to show the shortcuts of the current view.
class DrawerShortcutHintCard final : public QWidget
{
public:
    static inline const QString key = QStringLiteral("drawerShortcutsHintCard");

    explicit DrawerShortcutHintCard(const AppThemeData& theme, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppThemeData m_theme;
};

// Colours of the drawer read from the theme.
QColor drawerColor(quint32 argb, double opacity = 1.0);
// Plain, wrapping library or program text in the drawer's fonts and colours.
QLabel* drawerTextLabel(const QString& text, const QFont& font, const QColor& color,
                        QWidget* parent);
QColor drawerMutedText(const AppThemeData& theme);

} // namespace vellora
