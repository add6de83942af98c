/*
 * Builds the tables one after another: each is computed in a work page, smoothed where needed, and
 * pushed into its block before the page is used again. The pages, blocks and row offsets must
 * already exist, and SinTable must be filled. The progress marks are interleaved with this work
 * and depend on where the previous one left the cursor, so a mark cannot be moved or dropped
 * alone.
 */
#include "driver/precalculate.h"

#include "driver/command_line.h"
#include "driver/precalc_maps.h"
#include "driver/precalc_tables.h"
#include "driver/run_setup.h"
#include "engine/texture.h"
#include "gfx/block_store.h"
#include "gfx/font.h"
#include "gfx/pages.h"
#include "gfx/pcx.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/system.h"

namespace {

void ProgressScreen()
{
    SetTextMode();
    WriteText("Yo FaNzY machine has been DeTecTeD: ");
    // This draw comes before those of the tables, so removing it would shift the random sequence
    // they receive.
    WriteLine(CpuNames[Random(CpuNameCount)]);
    WriteLine();
    WriteLine("32vare inflation [..........]");
    // Column 19 of row 3 is the first dot, right after the 18 characters that end with the opening
    // bracket.
    SetCursor(19, 3);
}

// One "o" over the next dot of the bar.
void Mark()
{
    WriteText('o');
}

// After an overflow the cursor stands just past the bracket; one column back puts it on the
// bracket, ready to be overwritten.
void StepBack()
{
    SetCursor(CursorColumn() - 1, CursorRow());
}

// The bar has run out of dots: each further mark takes the closing bracket's
// column and puts the bracket one column on.
void Overflow()
{
    WriteText("o]");
}

void StepBackAndOverflow()
{
    StepBack();
    Overflow();
}

void Smooth(Page& page, int passes)
{
    for (int k = 0; k < passes; ++k) BlurTexture(page);
}

void PlasmaTables()
{
    PlasmaGrid(*TexPage, Random);
    Smooth(*TexPage, 9);
    PlasmaRelief(*TexPage, *PageC, Random);
    Smooth(*PageC, 4);
    // The marks go in after the relief is smoothed, since a blur would mix the +128 into
    // neighbouring cells.
    FloorPlasma(*TexPage, *PageC);
    PushPage(*PageC, PageBytes, Table5);
    PushPage(*TexPage, PageBytes, Table6);
    Mark();
}

void DiamondTable()
{
    StripeNoise(*TexPage, Random);
    FoldAboutMiddle(*TexPage);
    // Ten marks have filled the dots by now and the cursor is already on the bracket, so this
    // first overflow takes no step back.
    Overflow();
    Smooth(*TexPage, 3);
    StepBackAndOverflow();
    FoldNegate(*TexPage);
    StepBackAndOverflow();
    PushPage(*TexPage, PageBytes, Table8);
}

void GroupNameTable()
{
    LoadPcx(TempDir + "font2.pcx", *PageD);
    FillPage(*PageC, 0);
    AddNoise(*PageC, Random);
    // Each pass blurs all the earlier copies again, so the text gathers a soft halo around the
    // last copy, which is blurred once.
    for (int k = 0; k < 5; ++k) {
        DrawText256("LUMINA K77", 38, 117, *PageD, *PageC, 255);
        BlurTexture(*PageC);
    }
    StepBack();
    PushPage(*PageC, PageBytes, Table12);
    Overflow();
    WriteLine();
}

}  // namespace

void Precalculate()
{
    ProgressScreen();

    AngleMap(160, 100, *PageC, 3);
    Mark();
    PushPage(*PageC, PageBytes, Table1);
    Mark();

    BuildIntSines();

    InverseDistanceMap(160, 100, *PageC, 2700);
    Mark();
    PushPage(*PageC, PageBytes, Table2);
    Mark();

    MirroredAngleMap(160, 100, *PageC, 2);
    Mark();
    PushPage(*PageC, PageBytes, Table3);
    Mark();

    FourFoldDistanceMap(*PageC);
    Mark();
    PushPage(*PageC, PageBytes, Table4);
    Mark();

    PlasmaTables();

    NoiseRamp(*TexPage, Random);
    Smooth(*TexPage, 3);
    PushPage(*TexPage, PageBytes, Table7);
    Mark();

    DiamondTable();

    RadialSineBowl(*PageA);
    PushPage(*PageA, PictureBytes, Table9);
    StepBackAndOverflow();

    AngleMap(160, 100, *PageC, 1);
    PushPage(*PageC, PictureBytes, Table10);
    StepBackAndOverflow();

    RippleDistanceMap(160, 100, *PageB);
    PushPage(*PageB, PictureBytes, Table11);
    StepBackAndOverflow();

    GroupNameTable();
}
