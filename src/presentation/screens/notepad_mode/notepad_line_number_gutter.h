#pragma once

#include "presentation/notepad/notepad_chrome_geometry.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QStaticText>
#include <QWidget>

#include <vector>

class QScrollBar;

namespace vellora {

class ComposerTextEditorViewController;
class NotepadDocumentTracker;

// The column of line numbers left of the notepad's text field: each number level with the
// first row of its line, the caret's line banded. Only the visible lines and one on each side
// are placed, at most once per event-loop turn, asked from the text field itself.
class NotepadLineNumberGutter final : public QWidget
{
    Q_OBJECT

public:
    NotepadLineNumberGutter(ComposerTextEditorViewController& viewController, QScrollBar& scroll,
                            NotepadDocumentTracker& document, QWidget* parent = nullptr);

    // The composer's font one size smaller (at least 9 px), the numbers' and the band's colours.
    void setTextStyle(const QFont& composerFont, const QColor& numberColor,
                      const QColor& bandColor);
    const std::vector<NotepadLineNumberMark>& marks() const { return m_marks; }
    // Places the numbers after this turn (once however often it is called).
    void scheduleGeometryUpdate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateGeometryNow();

    QPointer<ComposerTextEditorViewController> m_viewController;
    NotepadDocumentTracker& m_document;
    std::vector<NotepadLineNumberMark> m_marks;
    bool m_geometryUpdateScheduled = false;
    QFont m_font;
    // The numbers painted last, laid out.
    QHash<qsizetype, QStaticText> m_numberTexts;
    QColor m_numberColor;
    QColor m_bandColor;
};

} // namespace vellora
