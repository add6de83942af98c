/*
 * Seeds the random numbers, then takes the memory and prepares the engine and its object for the
 * effects.
 */
#include "driver/run_setup.h"

#include "driver/command_line.h"
#include "engine/object_file.h"
#include "engine/object_prep.h"
#include "engine/scene_arrays.h"
#include "engine/texture.h"
#include "gfx/block_store.h"
#include "gfx/pages.h"
#include "platform/system.h"

void TakeRunMemory()
{
    // The handles are not tested here: the first push into a missing block
    // ends the program.
    for (std::uint16_t* block : TableBlocks) *block = XmsAlloc(65);

    AllocPage(PageD);
    AllocPage(PageC);
    AllocPage(PageB);
    AllocPage(PageA);
    AllocTexture(TexPage);
}

void RunSetup()
{
    // The test is for a seed being present, not for its value, so a given seed of 0 still replaces
    // the time of day.
    Randomize(DriverSettings().seed ? *DriverSettings().seed : TimeOfDaySeed());
    BuildRowOffsets(RowOffset, 320);
    TakeRunMemory();
    InstallEngine(450, 240);
    PrepareBall();
}

void PrepareBall()
{
    LoadObject(TempDir + "kule.vex", Ball);
    CentreObject(Ball);
    // The normals are computed from the centred, not yet deformed points.
    Calcnormals(Ball);
    DeformObject(Ball, 100, 140, 100, 0);
}
