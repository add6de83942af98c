// The entry: the services, the command line, the built-in files, then the
// stages of the run, each once and in order.
#include "driver/startup.h"

int main(int argc, char** argv)
{
    RunDemo(argc, argv);
}
