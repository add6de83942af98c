// Reading the ball's parameters from assets/kule_shape.txt.
#pragma once

#include <string>
#include <vector>

struct Wave {
    double weight;
    double latitudeFactor;
    int longitudeFactor;
    double phase;
};

struct BallShape {
    int rings = 0;
    int segments = 0;
    double radius = 0;
    double minRadius = 0;
    double maxRadius = 0;
    std::vector<Wave> waves;
    std::string error;  // empty when the text was read and checked
};

BallShape ReadShapeText(const std::string& text);
