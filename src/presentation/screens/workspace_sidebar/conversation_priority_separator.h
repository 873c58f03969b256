#pragma once

#include <QWidget>

namespace vellora {

struct AppThemeData;

// Where the priority changes in a list grouped by priority: a pill "Priority N" on a thin line
// that glows in the priority's colour at the middle and fades out at both ends. Not tappable.
class ConversationPrioritySeparator final : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal lineHeight = 2;
    static constexpr qreal pillHorizontalPadding = 16;
    static constexpr qreal pillVerticalPadding = 5;

    explicit ConversationPrioritySeparator(QWidget* parent = nullptr);

    void setTheme(const AppThemeData& theme);
    void setPriority(int priority);
    int priority() const { return m_priority; }

    QRectF pillRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont pillFont() const;

    int m_priority = 0;
    quint32 m_onSurface = 0xFF000000;
    quint32 m_outline = 0xFF9E9E9E;
    quint32 m_surface = 0xFFFFFFFF;
};

} // namespace vellora
