/*
 * Defines the frame's counters and slots; zeroed static storage starts them as an empty scene.
 */
#include "engine/scene_objects.h"

std::uint16_t ObjectCount;
std::uint16_t FaceTotal;
std::uint16_t PointTotal;
SceneObject ObjectSlot[MaxSceneObjects + 1];
