// The libFuzzer driver of one entry (fuzz_entries.h), chosen by VELLORA_FUZZ_ENTRY.
#include "fuzz_entries.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>

#ifdef VELLORA_FUZZ_WIDGETS
#include <QApplication>
using FuzzApplication = QApplication;
#else
using FuzzApplication = QCoreApplication;
#endif

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    // Lives for the whole run: readers use timers, queued calls and the thread pool.
    static FuzzApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vellora::fuzz::VELLORA_FUZZ_ENTRY(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
