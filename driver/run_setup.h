// The run's set-up: random seed, row offsets, the twelve blocks, the pages,
// the engine and the 3D object.
#pragma once

// The blocks, the integer sines and the object it prepares are kept with
// the rest of what the effects read.
#include "parts/run_data.h"

void RunSetup();
// The 3D object loaded from its temporary file, centred, with its normals,
// deformed; the last effect releases it.
void PrepareBall();
// Its memory steps alone: the twelve blocks, the four pages and TexPage.
void TakeRunMemory();
