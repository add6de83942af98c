// The whole run, from the start of the services to the end screen.
#pragma once

[[noreturn]] void RunDemo(int argc, char** argv);
