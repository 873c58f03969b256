#pragma once

#include "app/first_frame_report.h"

#include <QApplication>
#include <QWidget>

namespace vellora::bench {

// Shows an empty window of the program's default size and reports its first frame the way the
// program does; returns the event loop's exit code.
inline int showBareWindowUntilFirstFrame()
{
    QWidget window;
    window.resize(1200, 800);
    FirstFrameReport report;
    report.watch(&window);
    window.show();
    return QApplication::exec();
}

} // namespace vellora::bench
