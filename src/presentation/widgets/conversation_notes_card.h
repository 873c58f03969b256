#pragma once

#include "presentation/screens/workspace_pane/dialog_timeline_layout_metrics.h"
#include "presentation/theme/app_theme_tokens.h"
#include "presentation/widgets/conversation_notes_segments.h"
#include "presentation/widgets/surface_shadow.h"

#include <QUrl>
#include <QWidget>

#include <optional>
#include <tuple>

namespace vellora {

class DismissibleSelectionArea;
class NotesPanel;
class PaintedText;

// A task's notes in the prompt timeline: a card with a "Task notes" header over a panel of the
// notes as selectable text whose web addresses are links and whose search matches are painted.
// It is exactly as tall as the timeline measures it (`DialogTimelineLayoutMetrics::
// notesExtentFor`), the margin under the card included; its shadow adds nothing. A double
// click anywhere on it asks to edit the notes.
class ConversationNotesCard final : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 16;
    static constexpr qreal panelCornerRadius = 12;
    static constexpr qreal iconBadgeSize = 22;
    static constexpr qreal iconBadgeRadius = 7;
    static constexpr qreal iconSize = 12;
    static constexpr qreal selectionAlpha = 0.22;

    explicit ConversationNotesCard(QWidget* parent = nullptr);
    ~ConversationNotesCard() override;

    void setInputs(const QString& notes, const QList<TextMatchHighlight>& highlights,
                   const AppThemeData& theme, const DialogTimelineLayoutMetrics& metrics);

    const QString& notes() const { return m_notes; }
    const QList<ConversationNotesSegment>& segments() const { return m_segments; }
    // The height at `width`, unrounded.
    qreal extentFor(qreal width) const;
    PaintedText* notesText() const { return m_text; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void openLinkRequested(const QUrl& url);
    void editRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void watchPresses(QObject* object);
    void placeChildren();

    QString m_notes;
    QList<ConversationNotesSegment> m_segments;
    DialogTimelineLayoutMetrics m_metrics;
    ConversationNotesCardTheme m_colors{};
    NotesPanel* m_panel;
    PaintedText* m_text;
    DismissibleSelectionArea* m_selectionArea;
    ConversationNotesDoubleClick m_doubleClick;
    // The press last counted: a press that a child leaves travels on to its parents, and
    // each of them would see it again. A double-click event may carry the time and place of
    // the press before it.
    std::optional<std::tuple<QEvent::Type, quint64, QPointF>> m_lastPress;
    SurfaceShadow m_shadow{this};
};

} // namespace vellora
