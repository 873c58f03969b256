#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace vellora {

class StatusColorResolver;

// The accent colour of a task priority (1 to 5; anything else counts as 3).
QColor conversationPriorityColor(std::optional<int> priority);

// A dot `size` across in a status's accent colour, as task tiles, separators and menus show a
// status. Its key, when given, is its object name.
class ConversationStatusDot final : public QWidget
{
    Q_OBJECT

public:
    explicit ConversationStatusDot(qreal size, QWidget* parent = nullptr);

    void setStatus(const QString& status, const StatusColorResolver& colors);
    void setDotKey(const QString& key) { setObjectName(key); }
    const QString& status() const { return m_status; }
    QColor color() const { return m_color; }
    qreal dotSize() const { return m_size; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_size;
    QString m_status;
    QColor m_color;
};

} // namespace vellora
