/*
 * Fails on construction when no temporary directory could be made. When destroyed during a failed
 * test, it keeps the directory and records its path as a test property.
 */
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vellora::test {

TempDir::TempDir()
{
    if (!m_dir.isValid())
        throw std::runtime_error("could not create a temporary directory");
}

TempDir::~TempDir()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (info != nullptr && ::testing::Test::HasFailure()) {
        m_dir.setAutoRemove(false);
        ::testing::Test::RecordProperty("kept_temp_dir", m_dir.path().toStdString());
    }
}

} // namespace vellora::test
