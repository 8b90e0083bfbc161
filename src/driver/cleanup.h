#pragma once
#include "driver/run.h"

// The end of every run once the screen is set up: closes the packet with its end mark, closes
// every file and gives the console back.
void cleanup(Run &run);
