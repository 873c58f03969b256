#pragma once

#include "presentation/theme/app_theme_data.h"

#include <QFuture>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <vector>

template<typename T>
class QPromise;

namespace vellora {

// The stack of full-window pages over the program's frame. A pushed page covers the whole frame
// and takes the keyboard focus; popping it gives the focus back to where it was. Hidden while
// no page is pushed.
class AppPageNavigator final : public QWidget
{
    Q_OBJECT

public:
    // Covers `frame`, which owns it.
    explicit AppPageNavigator(QWidget& frame);
    ~AppPageNavigator() override;

    // The navigator of the frame `context` is shown in; none when it has none or is gone.
    static AppPageNavigator* of(const QObject* context);

    // Takes ownership of `page` and shows it on top; the future finishes with the value it is
    // popped with (an invalid value when it was closed otherwise).
    QFuture<QVariant> push(QWidget* page);
    // Closes `page` when it is the top page and its close event is not refused.
    bool maybePop(QWidget* page, const QVariant& result = {});
    // Closes every page without asking them, as when the library they show is disposed.
    void popAll();

    int depth() const { return static_cast<int>(m_entries.size()); }
    QWidget* topPage() const;

    // The look pages are built with.
    void setTheme(const AppThemeData& theme) { m_theme = theme; }
    const AppThemeData& theme() const { return m_theme; }

signals:
    void depthChanged(int depth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry;
    void removeEntry(std::size_t index, const QVariant& result);
    void onPageDestroyed(QObject* page);

    std::vector<std::unique_ptr<Entry>> m_entries;
    AppThemeData m_theme;
};

} // namespace vellora
