#pragma once

#include <QFuture>
#include <QKeyCombination>
#include <QList>
#include <QPromise>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QScrollArea;

namespace vellora {

template<typename T>
struct AnchoredDropdownMenuEntry
{
    T value;
    QString label;
    // The object name of the entry's row, so that it can be found by it.
    QString key;
    bool enabled = true;
};

struct AnchoredDropdownOptions
{
    bool alignEndToAnchor = true;
    // Further keys that close the menu without a value (the shortcut that opened it).
    QList<QKeyCombination> dismissShortcutActivators;
    int itemHeight = 36;
    QString menuKey;
    int menuWidth = 220;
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

    QWidget* surface() const { return m_surface; }
    // Ends the surface with the given result (an index into the caller's choices, or none).
    void close(std::optional<int> result);

signals:
    void finished(std::optional<int> result);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_surface = nullptr;
    bool m_closed = false;
};

// The rows of a menu inside a surface: keyboard focus moves with the arrow keys, Enter or Space
// chooses, Escape or a dismiss shortcut closes without a value.
class AnchoredDropdownMenuList : public QWidget
{
    Q_OBJECT

public:
    AnchoredDropdownMenuList(const QStringList& labels, const QStringList& keys, int width,
                             int itemHeight, std::optional<int> initialIndex,
                             QList<QKeyCombination> dismissShortcuts);

    QScrollArea* scrollArea() const { return m_scroll; }
    int focusedIndex() const;

signals:
    void chosen(int index);
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusRow(int index);

    QScrollArea* m_scroll = nullptr;
    std::vector<QWidget*> m_rows;
    QList<QKeyCombination> m_dismissShortcuts;
};

// Opens the menu of index-addressed rows; `done` receives the chosen row or none.
AnchoredDropdownSurface* showAnchoredDropdownIndexMenu(QWidget* context, const QRectF& anchor,
                                                       const QString& label,
                                                       const QStringList& labels,
                                                       const QStringList& keys,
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
    QStringList labels;
    QStringList keys;
    std::optional<int> initial;
    for (int index = 0; index < int(entries.size()); ++index) {
        labels.push_back(entries[index].label);
        keys.push_back(entries[index].key);
        if (!initial && initialFocusedValue && entries[index].value == *initialFocusedValue)
            initial = index;
    }
    auto promise = std::make_shared<QPromise<std::optional<T>>>();
    promise->start();
    AnchoredDropdownSurface* surface =
        showAnchoredDropdownIndexMenu(context, anchor, label, labels, keys, initial, options);
    QObject::connect(surface, &AnchoredDropdownSurface::finished, surface,
                     [promise, entries = std::move(entries)](std::optional<int> index) {
                         promise->addResult(index ? std::optional<T>(entries[*index].value)
                                                  : std::optional<T>());
                         promise->finish();
                     });
    return promise->future();
}

} // namespace vellora
