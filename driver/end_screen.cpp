#include "driver/end_screen.h"

#include "driver/command_line.h"
#include "driver/run_setup.h"
#include "engine/scene_arrays.h"
#include "engine/texture.h"
#include "gfx/block_store.h"
#include "gfx/pages.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/halt.h"
#include "sound/music.h"
#include "sound/sound_setup.h"

void EndScreen()
{
    if (!NoSound) StopMusic();
    if (!NoSound) ReleaseSound();

    FreePage(PageD);
    FreePage(PageC);
    FreePage(PageB);
    FreePage(PageA);
    UninstallEngine();
    FreeTexture(TexPage);

    SetTextMode();
    // 80 characters: the row is full, so the line end comes after the
    // cursor has already wrapped and leaves one more row blank.
    WriteLine("Kalvern Gravospline 32VaRe                                            Lumina-K77");
    WriteLine();
    WriteLine();
    WriteLine("32VaRe Kalvern bug at E019:1234    (ai ai ai)");
    WriteLine();
    WriteLine("Debug information:");
    WriteLine("x = 2");
    WriteLine("32 VaRe overflow");
    WriteLine();
    WriteLine();

    // A file already gone is no reason to stop.
    DeleteFile(TempDir + "gus.mse");
    DeleteFile(TempDir + "font2.pcx");
    DeleteFile(TempDir + "kule.vex");

    for (std::uint16_t* block : TableBlocks) {
        if (!XmsFree(*block)) XmsFreeWarning();
    }
    WriteLine();
    WriteLine();

    Halt(0);
}
