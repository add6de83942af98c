// Painter's order of the frame's visible faces: FaceOrder ascending by
// FaceKey, from the farthest face (most negative key) to the nearest.
#pragma once

// Orders FaceOrder[0 .. FaceTotal - 1] by SortMethod: 1 is the quicksort,
// 3 the exchange sort, any other value leaves the order as built. Keys and
// faces stay where they are; an empty scene is left untouched.
void SortFaces();
