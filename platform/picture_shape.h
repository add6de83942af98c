// The shape the VGA monitor gave the 320 x 200 picture: 4:3, each pixel
// 1.2 times as tall as wide. The window and the recording fit it into
// their outputs the same way.
#pragma once

struct PictureBox {
    int x, y, width, height;
};

// The largest 4:3 rectangle inside width x height, centred.
PictureBox LargestFourThreeBox(int width, int height);
