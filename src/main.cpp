#include "app/vellora_application.h"

int main(int argc, char* argv[])
{
    return vellora::runVellora(argc, argv);
}
