// Writes the demo's volumetric hologram model: one shape of many small quads that fill the tube
// of a (2, 3) torus knot standing upright, dense along the tube's core and sparse at its rim.
// A fixed seed makes every build write the same file.
//
// Each quad is four corners of one position (the quad's centre) and one colour; the corners
// differ only in their first texture-coordinate set, so the vertex shader can billboard and
// animate whole tiles:
//   v    the quad's centre                      vn   the form's outward normal at the quad
//   vc   its colour (white-blue core, cyan, green fringe), alpha 1
//   vt0  x, y: the corner (-1 or 1 each); z: the tile's half size; w: random 0 .. 1
//   vt1  x, y: two more random values 0 .. 1; z: depth in the form, 0 core .. 1 fringe;
//        w: where along the knot the quad lies, 0 .. 1
// Colours are read by position index, so every "vc" record comes before the first "v" record:
// colour k is then the k-th "vc".
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace
{

struct Vec3
{
    float x, y, z;
};

Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator*(Vec3 a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
float Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 Normalize(Vec3 a)
{
    const float length = std::sqrt(Dot(a, a));
    return length > 0.0f ? a * (1.0f / length) : Vec3{0.0f, 1.0f, 0.0f};
}

constexpr float kPi = 3.14159265f;
constexpr int kQuads = 14000;
constexpr float kKnotScale = 2.3f;   // world units per knot unit
constexpr float kTubeRadius = 1.45f; // world units
constexpr float kCentreHeight = 6.5f;

// The knot's centre line, upright in the x-y plane and centred at the given height.
Vec3 Knot(float t)
{
    const float r = 2.0f + std::cos(3.0f * t);
    return {kKnotScale * r * std::cos(2.0f * t), kCentreHeight + kKnotScale * r * std::sin(2.0f * t),
            kKnotScale * -std::sin(3.0f * t)};
}

struct Quad
{
    Vec3 centre, normal, color;
    float halfSize, random0, random1, random2, depth, along;
};

Vec3 Mix(Vec3 a, Vec3 b, float t)
{
    return a + (b - a) * t;
}

// White-blue at the core, cyan and teal through the body, green at the fringe.
Vec3 ColorAt(float depth, float jitter)
{
    const Vec3 core{0.80f, 0.92f, 1.00f};
    const Vec3 blue{0.30f, 0.62f, 1.00f};
    const Vec3 cyan{0.15f, 0.95f, 0.95f};
    const Vec3 teal{0.10f, 0.75f, 0.65f};
    const Vec3 green{0.25f, 1.00f, 0.45f};
    const float d = std::fmin(std::fmax(depth + jitter, 0.0f), 1.0f);
    if (d < 0.2f)
        return Mix(core, blue, d / 0.2f);
    if (d < 0.5f)
        return Mix(blue, cyan, (d - 0.2f) / 0.3f);
    if (d < 0.8f)
        return Mix(cyan, teal, (d - 0.5f) / 0.3f);
    return Mix(teal, green, (d - 0.8f) / 0.2f);
}

std::vector<Quad> MakeQuads()
{
    // The engine's own mapping of the generator's bits to [0, 1): the standard distributions
    // may differ between libraries, the Mersenne Twister's sequence does not.
    std::mt19937 generator(20240611u);
    auto unit = [&generator] { return static_cast<float>(generator() >> 8) * (1.0f / 16777216.0f); };
    std::vector<Quad> quads;
    quads.reserve(kQuads);
    for (int i = 0; i < kQuads; ++i)
    {
        const float along = unit();
        const float t = along * 2.0f * kPi;
        const Vec3 point = Knot(t);
        const Vec3 tangent = Normalize(Knot(t + 1e-3f) - Knot(t - 1e-3f));
        const Vec3 side = Normalize(Cross(tangent, Vec3{0.0f, 0.0f, 1.0f}));
        const Vec3 binormal = Cross(tangent, side);
        // Dense at the tube's core: the radial share is a power of a uniform value.
        const float depth = std::pow(unit(), 0.75f);
        const float angle = unit() * 2.0f * kPi;
        const Vec3 outward = Normalize(side * std::cos(angle) + binormal * std::sin(angle));
        Quad quad;
        quad.centre = point + outward * (depth * kTubeRadius);
        quad.normal = outward;
        quad.depth = depth;
        quad.along = along;
        quad.random0 = unit();
        quad.random1 = unit();
        quad.random2 = unit();
        // Finer tiles at the core, larger ones at the rim.
        quad.halfSize = 0.075f + 0.07f * depth + 0.03f * quad.random2;
        quad.color = ColorAt(depth, (quad.random0 - 0.5f) * 0.15f);
        quads.push_back(quad);
    }
    return quads;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <models folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::vector<Quad> quads = MakeQuads();

    std::FILE* mtl = std::fopen((folder + "/volumetric_hologram_demo.mtl").c_str(), "wb");
    if (!mtl)
        return 1;
    std::fprintf(mtl, "# The hologram's one material; the engine draws it with its own material.\n"
                      "newmtl VolumetricHologramMaterial\nKd 0.2 0.9 0.9\nKe 0.2 0.9 0.9\nd 1\n");
    std::fclose(mtl);

    std::FILE* obj = std::fopen((folder + "/volumetric_hologram_demo.obj").c_str(), "wb");
    if (!obj)
        return 1;
    std::fprintf(obj, "# Volumetric hologram: %d camera-facing quads filling a (2, 3) torus knot.\n", kQuads);
    std::fprintf(
        obj, "# v: quad centre; vn: outward normal; vc: colour (all before the first v);\n"
             "# vt0: corner x, corner y, half size, random; vt1: random, random, depth 0 core .. 1 fringe,\n"
             "# place along the knot 0 .. 1. Each quad is two triangles of one position.\n");
    std::fprintf(obj, "mtllib volumetric_hologram_demo.mtl\no VolumetricHologram\n");
    for (const Quad& q : quads)
        std::fprintf(obj, "vc %.4f %.4f %.4f 1\n", q.color.x, q.color.y, q.color.z);
    for (const Quad& q : quads)
        std::fprintf(obj, "v %.5f %.5f %.5f\n", q.centre.x, q.centre.y, q.centre.z);
    for (const Quad& q : quads)
        std::fprintf(obj, "vn %.4f %.4f %.4f\n", q.normal.x, q.normal.y, q.normal.z);
    const float corners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    for (const Quad& q : quads)
        for (const auto& corner : corners)
            std::fprintf(obj, "vt0 %g %g %.4f %.4f\n", corner[0], corner[1], q.halfSize, q.random0);
    for (const Quad& q : quads)
        for (int corner = 0; corner < 4; ++corner)
            std::fprintf(obj, "vt1 %.4f %.4f %.4f %.4f\n", q.random1, q.random2, q.depth, q.along);
    std::fprintf(obj, "usemtl VolumetricHologramMaterial\ns off\n");
    for (int i = 0; i < kQuads; ++i)
    {
        const int p = i + 1;
        const int t = 4 * i + 1;
        std::fprintf(obj, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", p, t, p, p, t + 1, p, p, t + 2, p);
        std::fprintf(obj, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", p, t, p, p, t + 2, p, p, t + 3, p);
    }
    return std::fclose(obj) == 0 ? 0 : 1;
}
