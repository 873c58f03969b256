#pragma once

#include "app_toast_controller.h"

#include "presentation/theme/app_theme_token_access.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <vector>

class QVariantAnimation;

namespace vellora {

// The highest a toast may be in a window of the given height: what is left above the bottom
// inset and 16 px margins, between 0 and 160.
int appToastMaxHeight(int windowHeight, int bottomInset = 0, int topPadding = 0);

// The message broken into lines of at most `width` pixels; a fifth line and beyond are dropped
// and the fourth ends in an ellipsis.
QStringList appToastTextLines(const QString& message, const QFont& font, int width);

// The card of one toast (object name "appToast"): the tone's icon and the message, in the
// theme's snack-bar colours and body text style, over the theme's panel shadows. The widget
// leaves room around the card for the shadows; `cardRect` is the card itself.
class AppToastCard final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 720;

    AppToastCard(const AppToastEntry& entry, const AppThemeData& theme, QWidget* parent);

    const AppToastEntry& entry() const { return m_entry; }
    QStringList visibleLines() const { return m_lines; }
    // Takes effect at the next `fitInto`.
    void setTheme(const AppThemeData& theme);

    // Lays the text out for a card of at most `maxCardWidth` and `maxCardHeight` and resizes
    // to fit it with its shadows.
    void fitInto(int maxCardWidth, int maxCardHeight);
    // The card within the widget, and within the parent.
    QRect cardRect() const { return rect().marginsRemoved(m_shadowMargins); }
    QRect cardGeometry() const { return cardRect().translated(pos()); }
    // 0: hidden, 8 % of its height below its place; 1: fully shown in place.
    void setRevealProgress(qreal progress);
    qreal revealProgress() const { return m_reveal; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppToastEntry m_entry;
    QStringList m_lines;
    qreal m_reveal = 0;
    quint32 m_background = 0;
    quint32 m_foreground = 0;
    quint32 m_outline = 0;
    std::vector<AppShadow> m_shadows;
    QMargins m_shadowMargins;
    qreal m_lineHeight = 0;
};

// Draws the toast of `controller` over the content of the window that `anchor` sits in: bottom
// centre, 16 px from the edges, letting every click through to the content below. It lives on
// that window, above the sheets and docked panels the window holds besides the anchor, follows
// the anchor into another window, and goes when the anchor goes.
class AppToastHost final : public QWidget
{
    Q_OBJECT

public:
    AppToastHost(AppToastController& controller, const AppThemeData& theme, QWidget* anchor);
    ~AppToastHost() override;

    // The look of the window; the toast on screen follows at once.
    void setTheme(const AppThemeData& theme);

    // The card of the current toast; null while there is none.
    AppToastCard* currentCard() const { return m_card; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followAnchorWindow();
    void raiseAfterTheNewcomer();
    void showCurrentEntry();
    void placeCard(AppToastCard* card);
    void animate(AppToastCard* card, bool incoming);

    QPointer<QWidget> m_anchor;
    AppToastController& m_controller;
    AppThemeData m_theme;
    QPointer<AppToastCard> m_card;
    QWidget* m_empty = nullptr;
};

} // namespace vellora
