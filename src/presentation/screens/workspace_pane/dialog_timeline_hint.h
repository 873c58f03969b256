#pragma once

#include <QWidget>

namespace vellora {

class CentredText;
struct DialogTimelineLayoutMetrics;

// The line under the notes of a task that has no prompts yet, centred in the timeline's width.
// It is exactly as tall as the timeline measured it (`DialogTimelineLayoutMetrics::hintExtentFor`).
class DialogTimelineHint final : public QWidget
{
public:
    static inline const QString text =
        QStringLiteral("Start typing below. Drafts persist automatically.");

    explicit DialogTimelineHint(QWidget* parent = nullptr);

    void setMetrics(const DialogTimelineLayoutMetrics& metrics);

    // The height at `width`, unrounded.
    qreal extentFor(qreal width) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    CentredText* m_text;
};

} // namespace vellora
