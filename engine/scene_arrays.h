// The scene arrays that InstallEngine sizes: per visible face and per scene
// point of the frame being built.
#pragma once

#include <cstdint>

// MaxFaces + 8 entries each.
extern std::uint16_t* FaceA;
extern std::uint16_t* FaceB;
extern std::uint16_t* FaceC;
extern std::int16_t* FaceKey;
extern std::uint16_t* FaceOrder;
// MaxPoints + 14 entries each; Calcnormals borrows them as accumulators.
extern std::int16_t* ScreenX;
extern std::int16_t* ScreenY;
extern std::int16_t* PointDepth;
// MaxPoints + 24 entries each.
extern std::uint8_t* TexU;
extern std::uint8_t* TexV;

// Room for faces and points. With MemoryCheck set, a demand above the free
// memory ends the program (code 1). A second call while installed changes
// nothing.
void InstallEngine(std::uint16_t faces, std::uint16_t points);
// Releases the arrays if installed; otherwise nothing.
void UninstallEngine();
