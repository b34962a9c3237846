// Draws the demo's textures procedurally and writes them as TGA files into the folder given on
// the command line. Everything is computed from fixed formulas and an integer hash, so every run
// writes the same bytes.
//
//   Hologram_Pattern.tga  256 x 256  scan lines over a fine grid, white on black (a data mask)
//   ZetorvinLogo.tga      256 x 256  a ringed "Z" monogram in a cyan-to-violet gradient, alpha cut
//   Heightmap_H.tga       256 x 256  smooth rolling hills (grey): a few octaves of value noise
//   Hologram_BC.tga       256 x 256  deep teal to bright cyan base colour with soft hexagon cells

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

struct Rgba
{
    float r, g, b, a;
};

struct Canvas
{
    Canvas(int width, int height, int channels = 4)
        : width(width), height(height), channels(channels), texels(size_t(width) * height * channels)
    {
    }

    void Set(int x, int y, Rgba c)
    {
        uint8_t* t = &texels[(size_t(y) * width + x) * channels];
        const float values[4] = {c.r, c.g, c.b, c.a};
        for (int i = 0; i < channels; ++i)
            t[i] = static_cast<uint8_t>(std::lround(std::clamp(values[i], 0.0f, 1.0f) * 255.0f));
    }

    bool Write(const std::string& path) const
    {
        return stbi_write_tga(path.c_str(), width, height, channels, texels.data()) != 0;
    }

    int width, height, channels;
    std::vector<uint8_t> texels;
};

float Smooth(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float Mix(float a, float b, float t)
{
    return a + (b - a) * t;
}

// Integer lattice hash to [0, 1): the same on every platform.
float Hash(int x, int y, uint32_t seed)
{
    uint32_t h =
        static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x85ebca6bu;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFFu) / 16777216.0f;
}

// Value noise that tiles with the given period (in lattice cells).
float ValueNoise(float x, float y, int period, uint32_t seed)
{
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = Smooth(0.0f, 1.0f, x - x0), fy = Smooth(0.0f, 1.0f, y - y0);
    auto at = [&](int ix, int iy)
    { return Hash(((ix % period) + period) % period, ((iy % period) + period) % period, seed); };
    return Mix(Mix(at(x0, y0), at(x0 + 1, y0), fx), Mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx), fy);
}

// Scan lines every 8 rows with a soft falloff, a faint 32-texel grid, and a brighter band
// every 64 rows: the hologram shader scrolls it for its interference look.
bool HologramPattern(const std::string& folder)
{
    Canvas canvas(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            const float row = static_cast<float>(y % 8) - 3.5f;
            const float scan = std::exp(-row * row / 3.0f);
            const bool gridLine = (x % 32 == 0) || (y % 32 == 0);
            const float band = (y % 64) < 4 ? 0.35f : 0.0f;
            const float v =
                std::clamp(0.04f + 0.70f * scan * scan + (gridLine ? 0.30f : 0.0f) + band, 0.0f, 1.0f);
            canvas.Set(x, y, {v, v, v, 1.0f});
        }
    return canvas.Write(folder + "/Hologram_Pattern.tga");
}

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by)
{
    const float vx = bx - ax, vy = by - ay;
    const float t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
    const float dx = px - ax - vx * t, dy = py - ay - vy * t;
    return std::sqrt(dx * dx + dy * dy);
}

// A "Z" of three strokes inside a ring, anti-aliased by distance, on a transparent ground; the
// colour runs from cyan at the top left to violet at the bottom right. Rows are written top
// first, as the window icon wants them.
bool Logo(const std::string& folder)
{
    const int size = 256;
    Canvas canvas(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Centred coordinates in [-1, 1], +y down.
            const float px = (x + 0.5f) / size * 2.0f - 1.0f, py = (y + 0.5f) / size * 2.0f - 1.0f;
            const float pixel = 2.0f / size;
            const float radius = std::sqrt(px * px + py * py);
            const float ring = std::abs(radius - 0.86f) - 0.07f;
            const float top = SegmentDistance(px, py, -0.45f, -0.45f, 0.45f, -0.45f);
            const float diagonal = SegmentDistance(px, py, 0.45f, -0.45f, -0.45f, 0.45f);
            const float bottom = SegmentDistance(px, py, -0.45f, 0.45f, 0.45f, 0.45f);
            const float zed = std::min({top, diagonal, bottom}) - 0.09f;
            const float shape = std::min(ring, zed);
            const float coverage = 1.0f - Smooth(-pixel, pixel, shape);
            // A soft glow around the mark, so it reads on dark and light backgrounds.
            const float glow = 0.35f * (1.0f - Smooth(0.0f, 0.12f, shape));
            const float t = std::clamp((px + py) * 0.5f + 0.5f, 0.0f, 1.0f);
            const Rgba colour{Mix(0.10f, 0.62f, t), Mix(0.92f, 0.30f, t), Mix(1.00f, 0.98f, t), 1.0f};
            const float alpha = std::max(coverage, glow);
            const float lit = coverage + (1.0f - coverage) * 0.6f;
            canvas.Set(x, y, {colour.r * lit, colour.g * lit, colour.b * lit, alpha});
        }
    return canvas.Write(folder + "/ZetorvinLogo.tga");
}

// Five octaves of tiling value noise shaped into broad hills.
bool Heightmap(const std::string& folder)
{
    const int size = 256;
    Canvas canvas(size, size, 1); // one grey channel: the loader expands it to opaque RGBA
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            float height = 0.0f, amplitude = 0.5f, total = 0.0f;
            int period = 4;
            for (int octave = 0; octave < 5; ++octave)
            {
                const float scale = static_cast<float>(period) / size;
                height += amplitude * ValueNoise(x * scale, y * scale, period, 17u + octave);
                total += amplitude;
                amplitude *= 0.5f;
                period *= 2;
            }
            const float h = Smooth(0.15f, 0.85f, height / total);
            canvas.Set(x, y, {h, h, h, 1.0f});
        }
    return canvas.Write(folder + "/Heightmap_H.tga");
}

// Distance to the nearest hexagon-cell edge of a pointy-top hexagonal tiling.
float HexEdge(float x, float y)
{
    const float sqrt3 = 1.7320508f;
    // Two offset rectangular lattices; the nearer centre wins.
    auto cell = [&](float ox, float oy)
    {
        const float cx = x - ox, cy = y - oy;
        const float qx = cx - sqrt3 * std::round(cx / sqrt3), qy = cy - 3.0f * std::round(cy / 3.0f);
        return std::pair{qx, qy};
    };
    auto [ax, ay] = cell(0.0f, 0.0f);
    auto [bx, by] = cell(sqrt3 * 0.5f, 1.5f);
    const auto [hx, hy] = (ax * ax + ay * ay < bx * bx + by * by) ? std::pair{ax, ay} : std::pair{bx, by};
    const float px = std::abs(hx), py = std::abs(hy);
    // Edge normals of a pointy-top hexagon lie at 0 and +-60 degrees; its inradius is sqrt(3) / 2.
    const float hexDistance = std::max(px, px * 0.5f + py * 0.8660254f) / 0.8660254f;
    return 1.0f - hexDistance; // 0 on the edge, 1 at the centre
}

// Deep teal at the bottom to bright cyan at the top, with soft hexagon cells drawn as thin
// brighter edges.
bool HologramBaseColour(const std::string& folder)
{
    const int size = 256;
    // Nine cells across and ten rows down fit the image exactly, so the pattern tiles.
    const float cellsAcross = 9.0f * 1.7320508f / size, cellsDown = 5.0f * 3.0f / size;
    Canvas canvas(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float t = 1.0f - static_cast<float>(y) / (size - 1);
            const float edge = 1.0f - Smooth(0.0f, 0.08f, HexEdge(x * cellsAcross, y * cellsDown));
            const Rgba base{Mix(0.02f, 0.25f, t), Mix(0.30f, 0.85f, t), Mix(0.38f, 0.95f, t), 1.0f};
            canvas.Set(x, y, {base.r + 0.35f * edge, base.g + 0.25f * edge, base.b + 0.15f * edge, 1.0f});
        }
    return canvas.Write(folder + "/Hologram_BC.tga");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const bool written =
        HologramPattern(folder) && Logo(folder) && Heightmap(folder) && HologramBaseColour(folder);
    if (!written)
    {
        std::fprintf(stderr, "could not write the textures into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
