// The smallest windowed Qt program: QApplication and one QWidget, reporting its first frame the
// way the program does. The floor under every start-up measurement.
#include "bare_window.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    return vellora::bench::showBareWindowUntilFirstFrame();
}
