#pragma once

#include "e2e_tools.h"

#include <gtest/gtest.h>

namespace vellora::e2e {

// The fixture of an end-to-end test: skips it, saying what is missing, on a machine without
// the outside programs a session runs.
class E2eTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QStringList missing = E2eTools::found().missing();
        if (!missing.isEmpty())
            GTEST_SKIP() << "end-to-end tools missing: " << missing.join(u", ").toStdString()
                         << " (scripts/install-deps test installs them)";
    }
};

} // namespace vellora::e2e
