#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace vellora {

// What the scroll jobs need of the timeline list.
class TimelineScrollPosition
{
public:
    virtual ~TimelineScrollPosition() = default;

    // False until the list is laid out at a size.
    virtual bool hasScrollPosition() const = 0;
    virtual qreal scrollOffset() const = 0;
    virtual qreal maxScrollOffset() const = 0;
    virtual void jumpTo(qreal offset) = 0;
};

// The timeline's two scroll jobs, each run as one step after the current frame: bringing a
// newly started prompt into view at the end of the list (following the end while the list
// still grows), and putting a saved offset back. A step runs again only when the pane builds
// or the list's content or size changes, never by queueing itself in a loop.
class DialogTimelineScrollJobs
{
public:
    // Runs a step after the current frame; the caller's guard drops it once the view is gone.
    using AfterFrame = std::function<void(std::function<void()>)>;

    explicit DialogTimelineScrollJobs(AfterFrame afterFrame);

    // The list the steps act on, or none while the timeline is not shown.
    void setScrollable(TimelineScrollPosition* scrollable) { m_scrollable = scrollable; }

    // A new prompt was started: its card is brought into view once it exists. Drops a pending
    // offset restore.
    void requestReveal(const QString& dialogId);
    void dropReveal() { m_pendingReveal.reset(); }
    // Another prompt opened in the composer: only a reveal of that prompt survives.
    void keepRevealOnlyFor(const std::optional<QString>& dialogId);
    const std::optional<QString>& pendingReveal() const { return m_pendingReveal; }

    // An offset to restore: from a saved view state (only above 0) or kept across the switch
    // between the lazy and eager list.
    void setPendingOffset(std::optional<qreal> offset);
    const std::optional<qreal>& pendingOffset() const { return m_pendingOffset; }
    // The user scrolled (wheel, drag, bar, keys): what they chose wins over a restore.
    void userScrolled() { m_pendingOffset.reset(); }

    struct BuildState
    {
        bool composerExpanded = false;
        bool hasEntries = false;
        // The task's prompt list has arrived (an empty list counts).
        bool contentLoaded = false;
        // Whether a prompt with this id is among the task's prompts.
        std::function<bool(const QString&)> hasPrompt;
    };
    // Every build of the pane body, and every change of the list's content or size.
    void onBuild(const BuildState& state);

    // Called when a reveal finished: the pane rebuilds without it.
    std::function<void()> onRevealFinished;

private:
    void scheduleReveal();
    void scheduleOffsetRestore();
    void runRevealStep(const QString& dialogId);
    void runOffsetRestoreStep();

    AfterFrame m_afterFrame;
    TimelineScrollPosition* m_scrollable = nullptr;
    std::optional<QString> m_pendingReveal;
    std::optional<qreal> m_pendingOffset;
    bool m_contentLoaded = false;
    bool m_revealScheduled = false;
    bool m_offsetRestoreScheduled = false;
};

} // namespace vellora
