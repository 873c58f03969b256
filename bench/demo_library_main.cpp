// Writes the demo library into a per-user folder, where the program finds it when started with
// that folder as HOME (for instance through the screenshot tool's -H option):
//
//   vellora_demo_library [--huge-prompt] HOME
//
// --huge-prompt gives the prompt shown first a text of about 5 MB.
#include "demo_library.h"

#include <QGuiApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    // The pictures and documents among the attachments are drawn with fonts.
    QGuiApplication application(argc, argv);
    const bool hugePrompt = argc == 3 && qstrcmp(argv[1], "--huge-prompt") == 0;
    if (argc != 2 && !hugePrompt) {
        std::fprintf(stderr, "usage: vellora_demo_library [--huge-prompt] HOME\n");
        return 2;
    }
    try {
        const QString library =
            vellora::demo::writeDemoLibraryIntoHome(QString::fromLocal8Bit(argv[argc - 1]));
        if (hugePrompt)
            vellora::demo::makeFirstPromptHuge(library);
        std::printf("%s\n", qPrintable(library));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vellora_demo_library: %s\n", error.what());
        return 1;
    }
    return 0;
}
