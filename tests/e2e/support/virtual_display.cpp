#include "virtual_display.h"

#include "e2e_tools.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora::e2e {

namespace {

QStringList serverArguments(QSize screen)
{
    // -displayfd 1: the server takes a free number and writes it on its standard output once it
    // accepts clients. -noreset: the server keeps its state when the last client leaves, as
    // between two xdotool calls before the program connected.
    return {u"-displayfd"_s,
            u"1"_s,
            u"-screen"_s,
            u"0"_s,
            u"%1x%2x24"_s.arg(screen.width()).arg(screen.height()),
            u"-nolisten"_s,
            u"tcp"_s,
            u"-noreset"_s};
}

} // namespace

VirtualDisplay::VirtualDisplay(QSize screen, const QDir& logFolder)
    : m_server(E2eTools::found().xvfb, serverArguments(screen),
               QProcessEnvironment::systemEnvironment(), logFolder.filePath(u"xvfb.log"_s),
               ChildProcess::StandardOutput::kept)
{
    const QByteArray number = m_server.readFirstLine(QDeadlineTimer(std::chrono::seconds(20)));
    if (number.isEmpty())
        throw std::runtime_error("Xvfb did not report a display; see xvfb.log");
    m_name = u":"_s + QString::fromLatin1(number);
}

} // namespace vellora::e2e
