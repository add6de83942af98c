// object_generator SHAPE.txt OUT.vex: makes the ball "kule.vex".
#include <cstdio>

#include "ball_mesh.h"
#include "embed/host_files.h"
#include "shape_text.h"
#include "vex_writer.h"

// Runs the steps in order, and opens the output only after both the shape and the mesh have come
// back without an error, so bad input leaves an existing file untouched. Exits with 2 for wrong
// usage, 1 for failure.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: object_generator SHAPE.txt OUT.vex\n");
        return 2;
    }
    std::optional<std::string> text = ReadHostFile(argv[1]);
    if (!text) return 1;
    BallShape shape = ReadShapeText(*text);
    if (!shape.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], shape.error.c_str());
        return 1;
    }
    BallMesh mesh = MakeBall(shape);
    if (!mesh.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], mesh.error.c_str());
        return 1;
    }
    return WriteHostFile(argv[2], EncodeVex(mesh)) ? 0 : 1;
}
