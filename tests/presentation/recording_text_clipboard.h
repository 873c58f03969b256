#pragma once

#include "infrastructure/clipboard/clipboard_bundle_writer.h"

#include <stdexcept>

namespace vellora::test {

// Keeps the last text it was given; fails like a missing system clipboard when asked to.
class RecordingTextClipboard final : public PlainTextClipboard
{
public:
    void setText(const QString& value) override
    {
        if (fails)
            throw std::runtime_error("There is no system clipboard.");
        text = value;
    }

    bool fails = false;
    QString text;
};

} // namespace vellora::test
