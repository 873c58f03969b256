#pragma once

namespace vellora {

// Starts the desktop program and returns its exit code.
int runVellora(int argc, char* argv[]);

} // namespace vellora
