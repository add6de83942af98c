#include "driver/part_sequence.h"

#include "driver/command_line.h"
#include "gfx/page.h"
#include "gfx/palette.h"
#include "gfx/pcx.h"
#include "parts/breathing_tube.h"
#include "parts/bump_object.h"
#include "parts/credits.h"
#include "parts/diamond_tunnel.h"
#include "parts/glowing_title.h"
#include "parts/logo_zoom.h"
#include "parts/sector_tunnel.h"
#include "parts/twisting_tube.h"
#include "parts/voxel_landscape.h"
#include "platform/display.h"
#include "sound/music.h"
#include "sound/sound_setup.h"

void RunPartSequence()
{
    SoundSetup();
    SetGraphicsMode();
    LoadPcx(TempDir + "font2.pcx", *PageD);
    if (!NoSound) LoadMusic(TempDir + "module.tmp");
    RampBlue(0);
    GlowingTitle(1);
    PrepareLogoZoom();
    LogoZoom(2);
    LogoZoom(3);
    LogoZoom(4);
    PrepareCredits();
    Credits(5, 1);
    Credits(6, 2);
    Credits(7, 3);
    SectorTunnel(9);
    TwistingTube(13);
    VoxelLandscape(16);
    BreathingTube(20);
    DiamondTunnel(23);
    BumpObject(30);
}
