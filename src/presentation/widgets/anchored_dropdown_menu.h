#pragma once

#include "presentation/theme/app_typography.h"

#include <QColor>
#include <QFuture>
#include <QIcon>
#include <QKeyCombination>
#include <QList>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QScrollArea;

namespace vellora {

// A row drawn as a slot and a label: the slot holds the row's icon, or a check mark when the row
// is selected; the label is bold in the accent colour when selected, semi-bold in the style's
// colour otherwise. The label and suffix are shown as given (library text: no rich text, no
// mnemonic).
struct AnchoredDropdownContentRow
{
    static constexpr int slotWidth = 16;
    static constexpr int iconSize = 14;
    static constexpr int slotGap = 8;
    static constexpr int selectedWeight = 700;
    static constexpr int unselectedWeight = 600;

    bool selected = false;
    // An icon name (app_icon) for the slot; empty: the check mark while selected.
    QString iconName;
    // The icon's colour; invalid: the accent colour.
    QColor iconColor;
    // Drawn right after the label in the same style and cut off with it (a count, say).
    QString suffix;
    // Size and letter spacing of the label; its colour is that of an unselected row.
    AppTextStyle textStyle;
    QColor accentColor;

    bool operator==(const AnchoredDropdownContentRow&) const = default;
};

template<typename T>
struct AnchoredDropdownMenuEntry
{
    T value;
    QString label;
    // The object name of the entry's row, so that it can be found by it.
    QString key;
    // A disabled entry is shown faded and can be neither focused nor chosen.
    bool enabled = true;
    // The selected entry shows a check mark after its label.
    bool checked = false;
    // Drawn as a content row instead of the plain label (which then names the row to screen
    // readers together with the suffix).
    std::optional<AnchoredDropdownContentRow> content = std::nullopt;
};

// One row of a menu, whatever the type of its value.
struct AnchoredDropdownMenuRow
{
    QString label;
    QString key;
    bool enabled = true;
    bool checked = false;
    // Shown before the label at its own size; none: the label alone.
    QIcon icon;
    std::optional<AnchoredDropdownContentRow> content = std::nullopt;
};

// The row an entry is drawn as.
template<typename T>
AnchoredDropdownMenuRow anchoredDropdownMenuRow(const AnchoredDropdownMenuEntry<T>& entry)
{
    return {entry.label, entry.key, entry.enabled, entry.checked, QIcon(), entry.content};
}

// A menu's entries as index-addressed rows with their values, and the row of the value to focus.
template<typename T>
struct AnchoredDropdownMenuRows
{
    std::vector<AnchoredDropdownMenuRow> rows;
    std::vector<T> values;
    std::optional<int> focusedIndex;
};

template<typename T>
AnchoredDropdownMenuRows<T>
anchoredDropdownMenuRows(const std::vector<AnchoredDropdownMenuEntry<T>>& entries,
                         const std::optional<T>& focusedValue)
{
    AnchoredDropdownMenuRows<T> made;
    for (const AnchoredDropdownMenuEntry<T>& entry : entries) {
        if (!made.focusedIndex && focusedValue && entry.value == *focusedValue)
            made.focusedIndex = int(made.rows.size());
        made.rows.push_back(anchoredDropdownMenuRow(entry));
        made.values.push_back(entry.value);
    }
    return made;
}

struct AnchoredDropdownOptions
{
    bool alignEndToAnchor = true;
    // Further keys that close the menu without a value (the shortcut that opened it).
    QList<QKeyCombination> dismissShortcutActivators;
    int itemHeight = 36;
    QString menuKey;
    int menuWidth = 220;
    // The check mark of a selected row; invalid takes the palette's highlight colour.
    QColor checkMarkColor;
    // Off: no row has the focus until an arrow key gives it one.
    bool focusFirstRow = true;
};

// The floating surface of an anchored menu: a transparent layer over the whole window that
// closes on a click outside the surface, and the surface placed by anchoredDropdownGeometry.
// It deletes itself once closed.
class AnchoredDropdownSurface : public QWidget
{
    Q_OBJECT

public:
    AnchoredDropdownSurface(QWidget* window, const QRectF& anchor, const QString& label,
                            QWidget* content, const QString& surfaceKey, int width,
                            int requestedHeight, bool alignEndToAnchor);
    // The surface at `placed`, in the window's coordinates, for menus placed by rules of their
    // own.
    AnchoredDropdownSurface(QWidget* window, const QRect& placed, const QString& label,
                            QWidget* content, const QString& surfaceKey);

    QWidget* surface() const { return m_surface; }
    // A further panel on the same layer, drawn as the surface and at `placed` in the window's
    // coordinates (a submenu beside a menu); presses on it do not close the layer. It belongs to
    // the layer: delete it to take it away sooner.
    QWidget* addPanel(QWidget* content, const QString& key, const QRect& placed);
    // Ends the surface with the given result (an index into the caller's choices, or none).
    void close(std::optional<int> result);

signals:
    void finished(std::optional<int> result);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makePanel(QWidget* content, const QString& key, const QRect& placed);

    QWidget* m_surface = nullptr;
    // Where the keyboard was when the surface opened; it goes back there on closing.
    QPointer<QWidget> m_focusBefore;
    bool m_closed = false;
};

// The rows of a menu inside a surface: keyboard focus moves with the arrow keys over the enabled
// rows, Enter or Space chooses, Escape or a dismiss shortcut closes without a value. With no
// enabled row the list itself holds the focus, so that the keys that close the menu still work.
class AnchoredDropdownMenuList : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rowPadding = 12;
    static constexpr int checkMarkSize = 16;

    AnchoredDropdownMenuList(const std::vector<AnchoredDropdownMenuRow>& rows, int width,
                             int itemHeight, std::optional<int> initialIndex,
                             QList<QKeyCombination> dismissShortcuts,
                             const QColor& checkMarkColor = QColor(), bool focusFirstRow = true);

    QScrollArea* scrollArea() const { return m_scroll; }
    int focusedIndex() const;

signals:
    void chosen(int index);
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The nearest enabled row from `from` on (inclusive) in the direction `step` (+1 or -1), or
    // none; a step of 0 looks at `from` alone.
    std::optional<int> enabledRowFrom(int from, int step) const;
    void focusRow(int index);
    void choose(int index);
    // Escape and the dismiss shortcuts; true when the key closed the menu.
    bool dismissesOn(const QKeyEvent& key);

    QScrollArea* m_scroll = nullptr;
    std::vector<QWidget*> m_rows;
    QList<QKeyCombination> m_dismissShortcuts;
};

// The scrolling list of a menu's rows: no frame, no horizontal scrolling, the surface showing
// through; the rows hold the focus, never the list.
QScrollArea* dropdownMenuScrollArea(QWidget* parent);

// Opens the menu of index-addressed rows; its surface's `finished` gives the chosen row or none.
AnchoredDropdownSurface*
showAnchoredDropdownIndexMenu(QWidget* context, const QRectF& anchor, const QString& label,
                              const std::vector<AnchoredDropdownMenuRow>& rows,
                              std::optional<int> initialIndex,
                              const AnchoredDropdownOptions& options);
// The same menu at a rectangle the caller placed in `context`'s window (`options.menuWidth`
// and `alignEndToAnchor` are not used).
AnchoredDropdownSurface*
showPlacedDropdownIndexMenu(QWidget* context, const QRect& placed, const QString& label,
                            const std::vector<AnchoredDropdownMenuRow>& rows,
                            std::optional<int> initialIndex,
                            const AnchoredDropdownOptions& options);

// Opens a menu of entries next to `anchor` (in the coordinates of `context`'s window) and
// completes with the chosen entry's value, or with nothing when the menu was dismissed.
template<typename T>
QFuture<std::optional<T>>
showAnchoredDropdownMenu(const QRectF& anchor, const QString& label, QWidget* context,
                         std::vector<AnchoredDropdownMenuEntry<T>> entries,
                         const AnchoredDropdownOptions& options = {},
                         std::optional<T> initialFocusedValue = {})
{
    AnchoredDropdownMenuRows<T> made = anchoredDropdownMenuRows(entries, initialFocusedValue);
    auto promise = std::make_shared<QPromise<std::optional<T>>>();
    promise->start();
    AnchoredDropdownSurface* surface = showAnchoredDropdownIndexMenu(
        context, anchor, label, made.rows, made.focusedIndex, options);
    QObject::connect(surface, &AnchoredDropdownSurface::finished, surface,
                     [promise, values = std::move(made.values)](std::optional<int> index) {
                         promise->addResult(index ? std::optional<T>(values[size_t(*index)])
                                                  : std::optional<T>());
                         promise->finish();
                     });
    return promise->future();
}

} // namespace vellora
