#pragma once

#include "core/conversation_status_filter.h"
#include "core/status_color_palette.h"
#include "presentation/theme/app_theme_data.h"

#include <QKeyCombination>
#include <QList>
#include <QRect>
#include <QWidget>

#include <vector>

class QAbstractButton;
class QKeyEvent;

namespace vellora {

class AnchoredDropdownSurface;

// How the status filter menu and its picker look.
struct StatusFilterMenuLook
{
    AppThemeData theme;
    StatusColorPalette statusColors = StatusColorPalette::defaults();
    // The environment's text scaling.
    qreal textScale = 1.0;
};

// The content of the status filter menu: the quick choices as chips, then a row per status
// with its check box. It edits a working copy of the filter, which starts as the filter it was
// opened with and does not follow later changes of the owner's filter. Every change of the
// working copy is reported at once; a quick choice then asks to close, a status row keeps the
// menu open. Arrow Down and Up move the focus over chips, then rows; Escape and the chords of
// the command that opened it (Control+1 and Meta+1 in the sidebar) ask to close.
class ConversationStatusFilterMenu final : public QWidget
{
    Q_OBJECT

public:
    static inline const QString menuKey = QStringLiteral("conversationStatusFilterMenu");
    static inline const QString label = QStringLiteral("Task status filter menu");
    static inline const QString shortcutKeyPrefix =
        QStringLiteral("conversation-status-filter-shortcut-");
    static inline const QString itemKeyPrefix = QStringLiteral("conversation-status-filter-item-");

    ConversationStatusFilterMenu(const ConversationStatusFilter& filter,
                                 const StatusFilterMenuLook& look, bool focusFirstOption,
                                 QWidget* parent = nullptr);

    // The sidebar's command chords, which close the menu besides Escape.
    static QList<QKeyCombination> sidebarDismissChords();
    void setDismissChords(QList<QKeyCombination> chords);
    ~ConversationStatusFilterMenu() override;

    const ConversationStatusFilter& workingFilter() const { return m_filter; }
    // The quick-choice section's height before it is laid out: each chip measured as drawn
    // for `filter` (an active chip in bold), wrapped as the section wraps them.
    static int estimatedShortcutSectionHeight(const QFont& base, const StatusFilterMenuLook& look,
                                              const ConversationStatusFilter& filter);
    // The section's height as laid out at the menu's width.
    int shortcutSectionHeight() const;
    // The whole card's height as laid out.
    int menuHeight() const;

    void toggleStatus(const QString& status);
    void applyShortcut(int index);

signals:
    void filterChanged(const vellora::ConversationStatusFilter& filter);
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void adopt(const ConversationStatusFilter& filter);
    void refresh();
    bool handlesKey(QObject* watched, const QKeyEvent& key);

    ConversationStatusFilter m_filter;
    StatusFilterMenuLook m_look;
    QList<QKeyCombination> m_dismissChords = sidebarDismissChords();
    QWidget* m_section = nullptr;
    std::vector<QAbstractButton*> m_chips;
    std::vector<QAbstractButton*> m_rows;
    // Chips, then rows: the order the arrow keys walk.
    std::vector<QAbstractButton*> m_options;
};

struct StatusFilterMenuHandle
{
    AnchoredDropdownSurface* surface = nullptr;
    ConversationStatusFilterMenu* menu = nullptr;
};

// Opens the menu for `filter` on a layer over `context`'s window, placed beside `anchor` (in
// global coordinates) by its laid-out height. The layer closes on a press outside the card and
// on the keys that close the menu; the surface's `finished` tells when it has closed.
// `dismissChords`: the opening command's chords, which close it again.
StatusFilterMenuHandle
showConversationStatusFilterMenu(QWidget& context, const QRect& anchor,
                                 const ConversationStatusFilter& filter,
                                 const StatusFilterMenuLook& look, bool focusFirstOption,
                                 const QList<QKeyCombination>& dismissChords =
                                     ConversationStatusFilterMenu::sidebarDismissChords());

} // namespace vellora
