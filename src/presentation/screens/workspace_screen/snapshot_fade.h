#pragma once

#include <QPixmap>
#include <QWidget>

#include <memory>

namespace vellora {

class Clock;
class ClockAnimation;

// A picture of a view that has just been replaced, laid over the place it stood and faded out,
// so that the narrow layout's switch between the task list and the pane cross-fades without
// painting both live views on every frame.
class SnapshotFade final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int durationMs = 240;

    SnapshotFade(Clock& clock, QWidget* parent);
    ~SnapshotFade() override;

    // Takes the picture of `outgoing` (nothing when it is not shown) and starts fading it. The
    // fade stays where it stands among its siblings: above the views, below what covers them.
    void fadeOut(QWidget& outgoing);
    bool isFading() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<ClockAnimation> m_animation;
    QPixmap m_picture;
};

} // namespace vellora
