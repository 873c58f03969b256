// The real program with the sync addresses of the tests' fake services, taken from its
// environment, and its secrets kept in memory instead of the user's keyring. End-to-end tests of
// the sync account and the sync commands start it in place of the program built for users.

#include "app/vellora_program.h"
#include "support/in_memory_secure_value_store.h"

int main(int argc, char* argv[])
{
    vellora::test::InMemorySecureValueStore secrets;
    return vellora::runVellora(argc, argv, [&secrets] {
        vellora::VelloraProgramOptions options = vellora::VelloraProgramOptions::current();
        options.sync.pushUrl = qEnvironmentVariable("VELLORA_TEST_SYNC_PUSH_URL");
        options.sync.pullUrl = qEnvironmentVariable("VELLORA_TEST_SYNC_PULL_URL");
        options.secureValues = &secrets;
        return options;
    });
}
