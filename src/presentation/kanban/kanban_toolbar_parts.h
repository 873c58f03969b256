#pragma once

#include "presentation/kanban/kanban_status_filter_glyph.h"
#include "presentation/theme/app_theme_data.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QAction;
class QButtonGroup;
class QLabel;

namespace vellora {

// The colours of a highlighted menu button; none falls back to the theme's selection look.
struct KanbanMenuButtonHighlight
{
    std::optional<QColor> foreground;
    std::optional<QColor> background;
    std::optional<QColor> border;
};

// The look of the toolbar's menu buttons (project, status): a rounded surface with a leading
// icon or glyph, a bold label cut with an ellipsis, and an arrow. Highlighted it takes the given
// colours, else the selection surface with the primary colour.
struct KanbanToolbarMenuButtonFace
{
    static constexpr qreal radius = 14;
    static constexpr qreal padding = 10;
    static constexpr qreal iconSize = 16;
    static constexpr qreal iconGap = 8;
    static constexpr qreal trailingGap = 6;

    QString iconName{};
    std::optional<KanbanStatusFilterGlyph> leading{};
    QString label{};
    bool pointsUp = false;
    bool highlighted = false;
    QColor foreground{};
    QColor background{};
    QColor border{};
    QColor trailingColor{};
    QFont font{};

    static KanbanToolbarMenuButtonFace of(const AppThemeData& theme, const QFont& base,
                                          const QString& label, bool pointsUp, bool highlighted,
                                          const KanbanMenuButtonHighlight& highlight = {});
    QSizeF sizeHint() const;
    void paint(QPainter& painter, const QRectF& box) const;
    bool operator==(const KanbanToolbarMenuButtonFace&) const = default;
};

// The clickable surface of a menu button; the picker that owns it decides what a click does.
class KanbanToolbarMenuButton final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit KanbanToolbarMenuButton(QWidget* parent = nullptr);

    const KanbanToolbarMenuButtonFace& face() const { return m_face; }
    void setFace(KanbanToolbarMenuButtonFace face);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KanbanToolbarMenuButtonFace m_face;
};

// A toolbar control under its caption ("Columns", "Search", "Project"…).
class KanbanToolbarLabeledControl final : public QWidget
{
    Q_OBJECT

public:
    KanbanToolbarLabeledControl(const QString& caption, QWidget* control,
                                QWidget* parent = nullptr);

    QWidget* control() const { return m_control; }
    void setTheme(const AppThemeData& theme);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyCaptionLook();

    QLabel* m_caption;
    QWidget* m_control;
    QFont m_captionFont;
    QColor m_captionColor;
};

// A segmented choice of exactly one value: exclusive buttons without check marks, bold labels.
// A click on another segment reports its index; the owner sets the selection back.
class KanbanToolbarSegments final : public QWidget
{
    Q_OBJECT

public:
    explicit KanbanToolbarSegments(const QStringList& labels, QWidget* parent = nullptr);

    void setLabels(const QStringList& labels);
    void setSelected(int index);
    int selected() const;
    QAbstractButton* segment(int index) const;
    void setTheme(const AppThemeData& theme);

signals:
    void chosen(int index);

private:
    QButtonGroup* m_group;
};

// The board's search field: every edit reports the whole text; while it holds text a close
// button at its end asks to clear it.
class KanbanSearchField final : public QLineEdit
{
    Q_OBJECT

public:
    static inline const QString key = QStringLiteral("workspaceKanbanSearchField");

    explicit KanbanSearchField(QWidget* parent = nullptr);

    QAction* clearAction() const { return m_clear; }
    void setTheme(const AppThemeData& theme);

signals:
    void queryChanged(const QString& text);
    void clearRequested();

private:
    void refreshClearAction();

    QAction* m_search;
    QAction* m_clear;
    AppThemeData m_theme;
};

} // namespace vellora
