#include "ball_mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double RadiusAt(const BallShape& shape, double colatitude, double longitude)
{
    double r = shape.radius;
    for (const Wave& wave : shape.waves) {
        r += wave.weight * std::sin(wave.latitudeFactor * colatitude + wave.longitudeFactor * longitude + wave.phase);
    }
    return r;
}

BallPoint PointAt(const BallShape& shape, double colatitude, double longitude)
{
    double r = RadiusAt(shape, colatitude, longitude);
    return {static_cast<std::int16_t>(std::lround(r * std::sin(colatitude) * std::cos(longitude))),
            static_cast<std::int16_t>(std::lround(r * std::sin(colatitude) * std::sin(longitude))),
            static_cast<std::int16_t>(std::lround(r * std::cos(colatitude)))};
}

void AddPoints(const BallShape& shape, BallMesh& mesh)
{
    const double pi = std::numbers::pi;
    mesh.points.push_back(PointAt(shape, 0, 0));
    for (int ring = 0; ring < shape.rings; ++ring) {
        double colatitude = pi * (ring + 1) / (shape.rings + 1);
        double turn = (ring % 2) * 0.5;  // every other ring half a segment on
        for (int s = 0; s < shape.segments; ++s) {
            mesh.points.push_back(PointAt(shape, colatitude, 2 * pi * (s + turn) / shape.segments));
        }
    }
    mesh.points.push_back(PointAt(shape, pi, 0));
}

void AddFaces(const BallShape& shape, BallMesh& mesh)
{
    const int n = shape.segments;
    auto at = [n](int ring, int s) { return static_cast<std::uint16_t>(1 + ring * n + (s % n)); };
    auto add = [&mesh](std::uint16_t a, std::uint16_t b, std::uint16_t c) { mesh.faces.push_back({a, b, c}); };
    const std::uint16_t north = 0;
    const auto south = static_cast<std::uint16_t>(mesh.points.size() - 1);
    // Longitude grows counter-clockwise seen from above the north pole, and
    // "south, then east" from a corner is counter-clockwise seen from outside.
    for (int s = 0; s < n; ++s) add(north, at(0, s), at(0, s + 1));
    for (int ring = 0; ring + 1 < shape.rings; ++ring) {
        for (int s = 0; s < n; ++s) {
            if (ring % 2 == 0) {
                // The ring below is turned half a segment east: its point s
                // lies between points s and s + 1 of this ring.
                add(at(ring, s), at(ring + 1, s), at(ring, s + 1));
                add(at(ring, s + 1), at(ring + 1, s), at(ring + 1, s + 1));
            } else {
                // This ring is the turned one: its point s lies between
                // points s and s + 1 of the ring below.
                add(at(ring, s), at(ring + 1, s), at(ring + 1, s + 1));
                add(at(ring, s), at(ring + 1, s + 1), at(ring, s + 1));
            }
        }
    }
    const int last = shape.rings - 1;
    for (int s = 0; s < n; ++s) add(south, at(last, s + 1), at(last, s));
}

// Moves the points so that their bounding box is centred on the origin (to
// the nearest unit), then checks every radius from the box's exact centre.
void CentreAndCheck(const BallShape& shape, BallMesh& mesh)
{
    double centre[3];
    std::int16_t BallPoint::*axes[3] = {&BallPoint::x, &BallPoint::y, &BallPoint::z};
    for (int k = 0; k < 3; ++k) {
        int low = mesh.points[0].*axes[k];
        int high = low;
        for (const BallPoint& p : mesh.points) {
            low = std::min<int>(low, p.*axes[k]);
            high = std::max<int>(high, p.*axes[k]);
        }
        int shift = -static_cast<int>(std::floor((low + high) / 2.0));
        for (BallPoint& p : mesh.points) p.*axes[k] = static_cast<std::int16_t>(p.*axes[k] + shift);
        centre[k] = (low + high) / 2.0 + shift;
    }
    for (std::size_t i = 0; i < mesh.points.size(); ++i) {
        const BallPoint& p = mesh.points[i];
        double r = std::hypot(p.x - centre[0], p.y - centre[1], p.z - centre[2]);
        if (r < shape.minRadius || r > shape.maxRadius) {
            mesh.error =
                "point " + std::to_string(i) + " lies " + std::to_string(r) + " from the centre, outside the limits";
            return;
        }
    }
}

}  // namespace

BallMesh MakeBall(const BallShape& shape)
{
    BallMesh mesh;
    AddPoints(shape, mesh);
    AddFaces(shape, mesh);
    CentreAndCheck(shape, mesh);
    return mesh;
}
