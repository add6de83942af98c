#include "engine/scene_build.h"

#include <cstdint>
#include <string_view>

// AVX2 and AVX-512 are compiled in for the passes that ask for them and used
// only when the processor has them.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define SCENE_BUILD_SIMD 1
#endif

#include "engine/engine_settings.h"
#include "engine/rotation.h"
#include "engine/scene_arrays.h"
#include "engine/scene_objects.h"
#include "gfx/cpu_features.h"
#include "gfx/real_math.h"
#include "gfx/round_dot_lanes.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/halt.h"

namespace {

// 16-bit wrapping sum, as the engine's integer arithmetic.
std::int16_t Add16(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

[[noreturn]] void NotInstalled()
{
    SetTextMode();
    WriteLine("Mega fatal error!!!!!!");
    WriteLine("-Engine- was not installed!!! Exiting procedure ADDOBJECT");
    Halt(1);
}

[[noreturn]] void TooLittleRoom(std::string_view what, std::string_view engineLabel, std::uint16_t engine,
                                std::string_view objectLabel, std::uint16_t object)
{
    SetTextMode();
    WriteLine("Mega fatal error!!!!!");
    WriteLine(what);
    WriteText(engineLabel);
    WriteLine(engine);
    WriteText(objectLabel);
    WriteLine(object);
    Halt(1);
}

// The slot table has room for MaxSceneObjects; one more would be written
// past its end.
[[noreturn]] void TooManyObjects()
{
    SetTextMode();
    WriteLine("Mega fatal error!!!!!");
    WriteLine("Too many objects in the scene to ADDOBJECT!");
    WriteText("Scene objects :  ");
    WriteLine(MaxSceneObjects);
    Halt(1);
}

// The sums are taken in 32 bits so that a huge object cannot wrap past the
// check.
void CheckRoom(const Mesh& mesh)
{
    if (!Installed) NotInstalled();
    if (std::uint32_t{mesh.FaceMax} + FaceTotal > MaxFaces) {
        TooLittleRoom("Not enough -Engine *FACES*- installed to ADDOBJECT!", "Current engine faces :  ", MaxFaces,
                      "Object faces         :  ", mesh.FaceMax);
    }
    if (std::uint32_t{mesh.PointMax} + PointTotal > MaxPoints) {
        TooLittleRoom("Not enough -Engine *POINTS*- installed to ADD OBJECT!", "Current engine points :  ", MaxPoints,
                      "Object points         :  ", mesh.PointMax);
    }
}

std::int64_t Clamp(std::int64_t v, std::int64_t least, std::int64_t greatest)
{
    return v < least ? least : v > greatest ? greatest : v;
}

// Screen position and depth of object point i, at scene point PointTotal + i.
void ProjectPoint(const Mesh& mesh, const Rotation& r, std::int16_t centreX, std::int16_t centreY,
                  std::int16_t depthOffset, std::uint32_t i)
{
    const std::int16_t x = Add16(mesh.X[i], ViewOffset.x);
    const std::int16_t y = Add16(mesh.Y[i], ViewOffset.y);
    const std::int16_t z = Add16(mesh.Z[i], ViewOffset.z);
    const std::uint16_t s = static_cast<std::uint16_t>(PointTotal + i);

    // Taken as 16 bits first, so that every stored depth is -3 or less.
    std::int16_t depth = Add16(RoundDot(r.m[2], x, y, z), depthOffset);
    if (depth >= -3) depth = -3;

    const std::int32_t scaled =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(depth) * static_cast<std::uint32_t>(FovScale));
    std::int16_t w = static_cast<std::int16_t>(scaled >> 5);
    // A scale that is not positive, or one that wraps the 16 bits to 0,
    // would divide by zero; the nearest divisor that a depth can give
    // takes its place.
    if (w == 0) w = -1;

    // The products stay far inside 32 bits: coordinates are 16-bit and
    // the rotation keeps lengths.
    const std::int64_t px = std::int64_t{RoundDot(r.m[0], x, y, z)} * 256;
    const std::int64_t py = std::int64_t{RoundDot(r.m[1], x, y, z)} * 256;
    const std::int32_t sx = static_cast<std::int32_t>(Clamp(px / w, -16000, 16000));
    const std::int32_t sy = static_cast<std::int32_t>(Clamp(py / w, -16000, 16000));

    ScreenX[s] = Add16(sx, centreX);
    ScreenY[s] = Add16(sy, centreY);
    PointDepth[s] = depth;
}

// Every object point's, at scene points PointTotal onward.
void ProjectPoints(const Mesh& mesh, const Rotation& r, std::int16_t centreX, std::int16_t centreY,
                   std::int16_t depthOffset)
{
    for (std::uint32_t i = 0; i <= mesh.PointMax; ++i) ProjectPoint(mesh, r, centreX, centreY, depthOffset, i);
}

#if defined(SCENE_BUILD_SIMD)
#define SCENE_AVX2 __attribute__((target("avx2")))

// The 16-bit value of each lane, sign-extended.
SCENE_AVX2 inline __m128i Wrap16(__m128i v)
{
    return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
}

// Four points' coordinate moved by the view's offset, wrapped at 16 bits.
SCENE_AVX2 inline __m256d Coordinates(const std::int16_t* c, std::int16_t offset)
{
    const __m128i read = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(c));
    return _mm256_cvtepi32_pd(_mm_cvtepi16_epi32(_mm_add_epi16(read, _mm_set1_epi16(offset))));
}

// The screen places of four points: 256 times the turned coordinate over
// the divisor, truncated (exact in double: the dividend is below 2^29 and
// a quotient that is not whole lies at least 2^-15 from the next whole
// one), held to +-16000 and moved by the centre, wrapped at 16 bits.
SCENE_AVX2 inline __m128i ScreenPlaces(__m256d turned, __m256d divisor, std::int16_t centre)
{
    const __m256d quotient = _mm256_div_pd(_mm256_mul_pd(turned, _mm256_set1_pd(256)), divisor);
    const __m256d whole = _mm256_round_pd(quotient, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m256d held = _mm256_min_pd(_mm256_max_pd(whole, _mm256_set1_pd(-16000)), _mm256_set1_pd(16000));
    return Wrap16(_mm_add_epi32(_mm256_cvttpd_epi32(held), _mm_set1_epi32(centre)));
}

SCENE_AVX2 inline void StoreFour(std::int16_t* into, __m128i values)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(into), _mm_packs_epi32(values, values));
}

// ProjectPoints four points at a time in double lanes, the points whose
// sums in double do not decide their rounding and the last ones made by
// the plain form.
SCENE_AVX2 void ProjectPointsAvx2(const Mesh& mesh, const Rotation& r, std::int16_t centreX, std::int16_t centreY,
                                  std::int16_t depthOffset)
{
    const std::uint32_t points = std::uint32_t{mesh.PointMax} + 1;
    std::uint32_t i = 0;
    for (; i + 4 <= points; i += 4) {
        const __m256d x = Coordinates(mesh.X + i, ViewOffset.x), y = Coordinates(mesh.Y + i, ViewOffset.y),
                      z = Coordinates(mesh.Z + i, ViewOffset.z);
        __m256d decided = _mm256_castsi256_pd(_mm256_set1_epi32(-1));
        const __m256d turnedX = NearestDots(r.m[0], x, y, z, decided);
        const __m256d turnedY = NearestDots(r.m[1], x, y, z, decided);
        const __m256d turnedZ = NearestDots(r.m[2], x, y, z, decided);

        const __m128i depth = _mm_min_epi32(
            Wrap16(_mm_add_epi32(_mm256_cvtpd_epi32(turnedZ), _mm_set1_epi32(depthOffset))), _mm_set1_epi32(-3));
        const __m128i w = Wrap16(_mm_srai_epi32(_mm_mullo_epi32(depth, _mm_set1_epi32(FovScale)), 5));
        // A divisor of 0 becomes -1: all ones in its lane.
        const __m256d divisor = _mm256_cvtepi32_pd(_mm_or_si128(w, _mm_cmpeq_epi32(w, _mm_setzero_si128())));

        const std::uint16_t s = static_cast<std::uint16_t>(PointTotal + i);
        StoreFour(ScreenX + s, ScreenPlaces(turnedX, divisor, centreX));
        StoreFour(ScreenY + s, ScreenPlaces(turnedY, divisor, centreY));
        StoreFour(PointDepth + s, depth);
        for (int undecided = ~_mm256_movemask_pd(decided) & 0xF; undecided != 0; undecided &= undecided - 1) {
            ProjectPoint(mesh, r, centreX, centreY, depthOffset,
                         i + static_cast<std::uint32_t>(__builtin_ctz(undecided)));
        }
    }
    for (; i < points; ++i) ProjectPoint(mesh, r, centreX, centreY, depthOffset, i);
}
#endif

// The points' places, with AVX2 where the processor has it.
void PlacePoints(const Mesh& mesh, const Rotation& r, std::int16_t centreX, std::int16_t centreY,
                 std::int16_t depthOffset)
{
#if defined(SCENE_BUILD_SIMD)
    if (CanUseAvx2()) {
        ProjectPointsAvx2(mesh, r, centreX, centreY, depthOffset);
        return;
    }
#endif
    ProjectPoints(mesh, r, centreX, centreY, depthOffset);
}

// The screen cross product of a face. The edge vectors are halved while any
// of them spans 127 pixels or more, so that the product fits in 16 bits for
// triangles up to about that size.
std::int16_t ScreenCross(std::uint16_t a, std::uint16_t b, std::uint16_t c)
{
    std::int16_t dx1 = static_cast<std::int16_t>(ScreenX[b] - ScreenX[c]);
    std::int16_t dx2 = static_cast<std::int16_t>(ScreenX[b] - ScreenX[a]);
    std::int16_t dy1 = static_cast<std::int16_t>(ScreenY[b] - ScreenY[c]);
    std::int16_t dy2 = static_cast<std::int16_t>(ScreenY[b] - ScreenY[a]);
    const auto halveIf = [&](bool test) {
        if (!test) return;
        dx1 = static_cast<std::int16_t>(dx1 >> 1);
        dx2 = static_cast<std::int16_t>(dx2 >> 1);
        dy1 = static_cast<std::int16_t>(dy1 >> 1);
        dy2 = static_cast<std::int16_t>(dy2 >> 1);
    };
    // Each test sees the values that the tests before it left.
    halveIf(dy2 < -127);
    halveIf(dx2 < -127);
    halveIf(dx1 < -127);
    halveIf(dy1 < -127);
    halveIf(dy2 >= 127);
    halveIf(dx2 >= 127);
    halveIf(dx1 >= 127);
    halveIf(dy1 >= 127);
    return static_cast<std::int16_t>(std::int32_t{dx1} * dy2 - std::int32_t{dy1} * dx2);
}

bool Shown(std::int16_t cross)
{
    return (ShowNegative && cross < 0) || (ShowPositive && cross >= 0);
}

// Writes the object's visible faces from FaceTotal on; returns how many.
std::uint16_t KeepVisibleFaces(const Mesh& mesh)
{
    std::uint16_t kept = 0;
    for (std::uint32_t f = 0; f <= mesh.FaceMax; ++f) {
        const std::uint16_t a = static_cast<std::uint16_t>(mesh.A[f] + PointTotal);
        const std::uint16_t b = static_cast<std::uint16_t>(mesh.B[f] + PointTotal);
        const std::uint16_t c = static_cast<std::uint16_t>(mesh.C[f] + PointTotal);
        if (!Shown(ScreenCross(a, b, c))) continue;
        const std::int16_t key = Add16(Add16(PointDepth[a], PointDepth[b]), PointDepth[c]);
        if (!(DepthFarLimit < key && key < DepthNearLimit)) continue;

        const std::uint16_t n = static_cast<std::uint16_t>(FaceTotal + kept);
        FaceOrder[n] = n;
        FaceA[n] = a;
        FaceB[n] = b;
        FaceC[n] = c;
        FaceKey[n] = key;
        ++kept;
    }
    return kept;
}

#if defined(SCENE_BUILD_SIMD)
#define SCENE_AVX512 __attribute__((target("avx512f,avx512bw")))

// The 16-bit value of each lane, sign-extended.
SCENE_AVX512 inline __m512i Wrap16(__m512i v)
{
    return _mm512_maskz_srai_epi32(0xFFFF, _mm512_maskz_slli_epi32(0xFFFF, v, 16), 16);
}

// The scene point of each of sixteen faces' corner, its sum wrapped at 16
// bits, one in each 32-bit lane.
SCENE_AVX512 inline __m512i CornerPoints(const std::uint16_t* indices, __mmask16 inside)
{
    const __m512i read = _mm512_maskz_loadu_epi16(inside, indices);
    const __m512i moved = _mm512_add_epi16(read, _mm512_set1_epi16(static_cast<short>(PointTotal)));
    // Word k to the low half of lane k (the even words' indices), the high
    // halves cleared.
    const __m512i spread = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm512_maskz_permutexvar_epi16(0x55555555, spread, moved);
}

// Each point's 16-bit value: the low half of the four bytes there.
SCENE_AVX512 inline __m512i PointValues(const std::int16_t* values, __m512i points, __mmask16 inside)
{
    return Wrap16(_mm512_mask_i32gather_epi32(_mm512_setzero_si512(), inside, points, values, 2));
}

// The low halves of the first count lanes, at into.
SCENE_AVX512 inline void StoreFirst(void* into, __m512i values, int count)
{
    _mm512_mask_cvtepi32_storeu_epi16(into, static_cast<__mmask16>((1u << count) - 1), values);
}

struct CrossEdges {
    __m512i dx1, dx2, dy1, dy2;
};

SCENE_AVX512 inline void HalveWhere(CrossEdges& e, __mmask16 test)
{
    e.dx1 = _mm512_mask_srai_epi32(e.dx1, test, e.dx1, 1);
    e.dx2 = _mm512_mask_srai_epi32(e.dx2, test, e.dx2, 1);
    e.dy1 = _mm512_mask_srai_epi32(e.dy1, test, e.dy1, 1);
    e.dy2 = _mm512_mask_srai_epi32(e.dy2, test, e.dy2, 1);
}

// ScreenCross of sixteen faces.
SCENE_AVX512 inline __m512i ScreenCrosses(__m512i a, __m512i b, __m512i c, __mmask16 inside)
{
    const __m512i xa = PointValues(ScreenX, a, inside), xb = PointValues(ScreenX, b, inside);
    const __m512i xc = PointValues(ScreenX, c, inside), ya = PointValues(ScreenY, a, inside);
    const __m512i yb = PointValues(ScreenY, b, inside), yc = PointValues(ScreenY, c, inside);
    CrossEdges e{Wrap16(_mm512_sub_epi32(xb, xc)), Wrap16(_mm512_sub_epi32(xb, xa)), Wrap16(_mm512_sub_epi32(yb, yc)),
                 Wrap16(_mm512_sub_epi32(yb, ya))};
    const __m512i low = _mm512_set1_epi32(-127), high = _mm512_set1_epi32(127);
    HalveWhere(e, _mm512_cmplt_epi32_mask(e.dy2, low));
    HalveWhere(e, _mm512_cmplt_epi32_mask(e.dx2, low));
    HalveWhere(e, _mm512_cmplt_epi32_mask(e.dx1, low));
    HalveWhere(e, _mm512_cmplt_epi32_mask(e.dy1, low));
    HalveWhere(e, _mm512_cmpge_epi32_mask(e.dy2, high));
    HalveWhere(e, _mm512_cmpge_epi32_mask(e.dx2, high));
    HalveWhere(e, _mm512_cmpge_epi32_mask(e.dx1, high));
    HalveWhere(e, _mm512_cmpge_epi32_mask(e.dy1, high));
    return Wrap16(_mm512_sub_epi32(_mm512_mullo_epi32(e.dx1, e.dy2), _mm512_mullo_epi32(e.dy1, e.dx2)));
}

// KeepVisibleFaces sixteen faces at a time, one in each 32-bit lane: the
// same faces in the same order, the 16-bit values of the plain form kept
// sign-extended in the lanes and wrapped where it wraps them.
SCENE_AVX512 std::uint16_t KeepVisibleFacesAvx512(const Mesh& mesh)
{
    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i far = _mm512_set1_epi32(DepthFarLimit), near = _mm512_set1_epi32(DepthNearLimit);
    std::uint16_t kept = 0;
    const std::uint32_t faces = std::uint32_t{mesh.FaceMax} + 1;
    for (std::uint32_t f = 0; f < faces; f += 16) {
        const std::uint32_t left = faces - f;
        const auto inside = static_cast<__mmask16>(left >= 16 ? 0xFFFF : (1u << left) - 1);
        const __m512i a = CornerPoints(mesh.A + f, inside), b = CornerPoints(mesh.B + f, inside),
                      c = CornerPoints(mesh.C + f, inside);
        const __mmask16 negative = _mm512_cmplt_epi32_mask(ScreenCrosses(a, b, c, inside), _mm512_setzero_si512());
        const auto shown = static_cast<__mmask16>((ShowNegative ? negative : 0) | (ShowPositive ? ~negative : 0));
        const __m512i key = Wrap16(
            _mm512_add_epi32(_mm512_add_epi32(PointValues(PointDepth, a, inside), PointValues(PointDepth, b, inside)),
                             PointValues(PointDepth, c, inside)));
        const auto keep = static_cast<__mmask16>(inside & shown & _mm512_cmpgt_epi32_mask(key, far) &
                                                 _mm512_cmplt_epi32_mask(key, near));

        // The kept faces packed together and written from the next place.
        const std::uint16_t n = static_cast<std::uint16_t>(FaceTotal + kept);
        const int count = __builtin_popcount(keep);
        StoreFirst(FaceOrder + n, _mm512_add_epi32(lanes, _mm512_set1_epi32(n)), count);
        StoreFirst(FaceA + n, _mm512_maskz_compress_epi32(keep, a), count);
        StoreFirst(FaceB + n, _mm512_maskz_compress_epi32(keep, b), count);
        StoreFirst(FaceC + n, _mm512_maskz_compress_epi32(keep, c), count);
        StoreFirst(FaceKey + n, _mm512_maskz_compress_epi32(keep, key), count);
        kept = static_cast<std::uint16_t>(kept + count);
    }
    return kept;
}
#endif

// The visible faces, with AVX-512 where the processor has it.
std::uint16_t KeepFaces(const Mesh& mesh)
{
#if defined(SCENE_BUILD_SIMD)
    if (CanUseAvx512Vbmi()) return KeepVisibleFacesAvx512(mesh);
#endif
    return KeepVisibleFaces(mesh);
}

std::uint8_t TextureCoordinate(const float row[3], std::int16_t nx, std::int16_t ny, std::int16_t nz)
{
    return static_cast<std::uint8_t>(Clamp(RoundDot(row, nx, ny, nz) + 128, 0, 255));
}

// Rows one and two of the identity, which type 4 without offsets turns by.
bool KeepsNormals(const Rotation& n)
{
    return n.m[0][0] == 1 && n.m[0][1] == 0 && n.m[0][2] == 0 && n.m[1][0] == 0 && n.m[1][1] == 1 && n.m[1][2] == 0;
}

// The normals, stored with a bias of 127, are read with a bias of 128.
void MapNormals(const Mesh& mesh, const Rotation& n)
{
    if (KeepsNormals(n)) {
        // n.x times 1 plus zeros is n.x exactly: each coordinate is the
        // stored byte.
        for (std::uint32_t i = 0; i <= mesh.PointMax; ++i) {
            const std::uint16_t s = static_cast<std::uint16_t>(PointTotal + i);
            TexU[s] = mesh.NX[i];
            TexV[s] = mesh.NY[i];
        }
        return;
    }
    for (std::uint32_t i = 0; i <= mesh.PointMax; ++i) {
        const auto nx = static_cast<std::int16_t>(mesh.NX[i] - 128);
        const auto ny = static_cast<std::int16_t>(mesh.NY[i] - 128);
        const auto nz = static_cast<std::int16_t>(mesh.NZ[i] - 128);
        const std::uint16_t s = static_cast<std::uint16_t>(PointTotal + i);
        TexU[s] = TextureCoordinate(n.m[0], nx, ny, nz);
        TexV[s] = TextureCoordinate(n.m[1], nx, ny, nz);
    }
}

}  // namespace

void ClearScene()
{
    ObjectCount = 0;
    FaceTotal = 0;
    PointTotal = 0;
}

void ADDOBJECT(const Mesh& mesh, std::uint16_t alpha, std::uint16_t beta, std::uint16_t gamma, std::uint8_t colour,
               std::int16_t centreX, std::int16_t centreY, std::int16_t depthOffset, std::uint8_t type, Page* texture,
               Page* destination)
{
    CheckRoom(mesh);
    PlacePoints(mesh, MakeRotation(alpha, beta, gamma), centreX, centreY, depthOffset);
    const std::uint16_t kept = KeepFaces(mesh);
    if (kept == 0) return;

    std::uint16_t rho1 = alpha, rho2 = beta, rho3 = gamma;
    if (UseNormalAngleOffset) {
        rho1 = static_cast<std::uint16_t>(rho1 + NormalAngleOffset.x);
        rho2 = static_cast<std::uint16_t>(rho2 + NormalAngleOffset.y);
        rho3 = static_cast<std::uint16_t>(rho3 + NormalAngleOffset.z);
    }
    // Type 4 takes the object's own turn out again: the texture stays on the
    // object. Other types turn the normals with it, like a reflection.
    if (type == 4) {
        rho1 = static_cast<std::uint16_t>(rho1 - alpha);
        rho2 = static_cast<std::uint16_t>(rho2 - beta);
        rho3 = static_cast<std::uint16_t>(rho3 - gamma);
    }
    MapNormals(mesh, MakeRotation(rho1, rho2, rho3));

    if (ObjectCount >= MaxSceneObjects) TooManyObjects();
    ++ObjectCount;
    FaceTotal = static_cast<std::uint16_t>(FaceTotal + kept);
    PointTotal = static_cast<std::uint16_t>(PointTotal + mesh.PointMax + 1);
    ObjectSlot[ObjectCount] = SceneObject{FaceTotal, texture, destination, type, colour};
}
