#pragma once

#include "presentation/screens/workspace_sidebar/conversation_list_grouping_entries.h"
#include "presentation/screens/workspace_sidebar/conversation_separator_button.h"

#include <QColor>

namespace vellora {

class StatusColorResolver;
struct AppThemeData;

// The head of a status group: the status's dot, its name, "(count)", a line fading out to the
// right and a chevron, all tinted by the status colour. Tapping it asks to collapse or expand
// the group. Keyed "conversation-status-separator-" + status.
class ConversationStatusSeparator final : public ConversationSeparatorButton
{
    Q_OBJECT

public:
    static constexpr qreal dotSize = 6;
    static constexpr qreal chevronSize = 16;

    explicit ConversationStatusSeparator(QWidget* parent = nullptr);

    void setTheme(const AppThemeData& theme);
    void setSeparator(const ConversationStatusSeparatorEntry& entry,
                      const StatusColorResolver& colors);
    const ConversationStatusSeparatorEntry& separator() const { return m_entry; }
    QColor statusColor() const { return m_statusColor; }

    // Where the count and the chevron are painted.
    QRectF countRect() const;
    QRectF chevronRect() const;

signals:
    void toggleRequested(const QString& status);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;
    QFont countFont() const;
    QRectF labelRect() const;

    ConversationStatusSeparatorEntry m_entry;
    QColor m_statusColor;
    quint32 m_onSurface = 0xFF000000;
    quint32 m_hint = 0xFF757575;
    quint32 m_outline = 0xFF9E9E9E;
};

} // namespace vellora
