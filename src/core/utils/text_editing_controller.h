#pragma once

#include <QObject>
#include <QString>

namespace vellora {

// The text of an editable field and its selection, held apart from the widget that shows it so
// that services can own and drive a field's content. A widget mirrors it both ways.
class TextEditingController : public QObject
{
    Q_OBJECT

public:
    explicit TextEditingController(QObject* parent = nullptr);

    const QString& text() const { return m_text; }
    qsizetype selectionStart() const { return m_selectionStart; }
    qsizetype selectionEnd() const { return m_selectionEnd; }

    // Replaces the text and collapses the caret at its end.
    void setText(const QString& text);
    // Offsets are clamped to the text.
    void setValue(const QString& text, qsizetype selectionStart, qsizetype selectionEnd);
    void setSelection(qsizetype selectionStart, qsizetype selectionEnd);
    void clear() { setText(QString()); }

signals:
    // After any change of the text or the selection.
    void changed();

private:
    QString m_text;
    qsizetype m_selectionStart = 0;
    qsizetype m_selectionEnd = 0;
};

} // namespace vellora
