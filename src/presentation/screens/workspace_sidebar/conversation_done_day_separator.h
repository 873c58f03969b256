#pragma once

#include "presentation/screens/workspace_sidebar/conversation_list_grouping_entries.h"
#include "presentation/screens/workspace_sidebar/conversation_separator_button.h"

namespace vellora {

struct AppThemeData;

// The head of the tasks done on one day inside DONE: a chevron and "Jan 5, 2025 (2)" centred in
// the row. Tapping it asks to collapse or expand the day. Keyed
// "conversation-done-day-separator-" + day key.
class ConversationDoneDaySeparator final : public ConversationSeparatorButton
{
    Q_OBJECT

public:
    static constexpr qreal chevronSize = 14;

    explicit ConversationDoneDaySeparator(QWidget* parent = nullptr);

    void setTheme(const AppThemeData& theme);
    void setSeparator(const ConversationDoneDaySeparatorEntry& entry);
    const ConversationDoneDaySeparatorEntry& separator() const { return m_entry; }

    QRectF chevronRect() const;
    QRectF textRect() const;

signals:
    void toggleRequested(const QString& dayKey);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ConversationDoneDaySeparatorEntry m_entry;
    quint32 m_onSurface = 0xFF000000;
    quint32 m_hint = 0xFF757575;
    QFont m_textFont;
};

} // namespace vellora
