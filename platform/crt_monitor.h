// The picture as a VGA monitor showed it: the 320 x 200 frame double-scanned
// into 400 lines with dark gaps, through an aperture grille of RGB stripes,
// with a soft glow around bright areas and, if wanted, a slightly curved
// glass with rounded corners. One pure function of the frame's indices and
// palette, so that every output shows the same pixels for the same frame.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

enum class Look { Sharp, Crt, CrtFlat };

// The value of the look option: "sharp", "crt" or "crt:flat".
std::optional<Look> ParseLook(std::string_view text);

struct CrtSize {
    int width, height;
};

// The size to draw the monitor's picture at for an output of width x height:
// the output itself up to CrtMaxPixels pixels; above that the same shape
// scaled down to about that many pixels, for the caller to scale up. One
// frame at 1440 x 1080 costs about 2.2 ms curved, 1.6 ms flat on one core
// with AVX2, 2.6 and 2.0 ms with SSE2 (bench/crt_monitor_bench).
constexpr long long CrtMaxPixels = 1440LL * 1080LL;
CrtSize CrtDrawSize(int width, int height);

// The ways the per-pixel passes run. All give the same bytes; Best picks the
// fastest the processor and build have.
enum class CrtKernel { Plain, Sse2, Avx2 };
bool CrtKernelAvailable(CrtKernel kernel);
CrtKernel BestCrtKernel();

// The per-size tables and one frame's buffers.
struct CrtTables;

class CrtMonitor {
public:
    // Look::Crt curves the glass, Look::CrtFlat does not (Sharp counts as flat:
    // the sharp look does not come here).
    explicit CrtMonitor(Look look, CrtKernel kernel = BestCrtKernel());
    ~CrtMonitor();
    CrtMonitor(const CrtMonitor&) = delete;
    CrtMonitor& operator=(const CrtMonitor&) = delete;

    // Draws the 320 x 200 indices of screen through palette6 (256 x 3 bytes of
    // six bits a component, of larger values only the low six bits) as
    // width x height 0x00RRGGBB pixels, row by row, into out. The picture is
    // the largest centred 4:3 rectangle, black around it. The tables for a
    // size are made on its first frame and kept until the size changes.
    void Draw(const std::uint8_t* screen, const std::uint8_t* palette6, std::uint32_t* out, int width, int height);
    // The same through the 256 colours the frame is shown in, 0x00RRGGBB (a
    // frame's colours as presented, softened by --gentle): for a palette's
    // own colours the same pixels as Draw.
    void DrawColours(const std::uint8_t* screen, const std::uint32_t* colours, std::uint32_t* out, int width,
                     int height);

private:
    bool curved_;
    CrtKernel kernel_;
    std::unique_ptr<CrtTables> tables_;
};
