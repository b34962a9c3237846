// Throughput and peak memory of reading OBJ files of the kinds people really have: our reader
// against assimp's OBJ importer and against plain line scans (the byte-reading limit). Every kind
// of file is generated twice, large (50 MB by default) and at 3 MB (so that fixed costs show).
// Each reader runs in its own child process, so that its peak resident size (ru_maxrss of that
// child) and its CPU times and page faults are its own; each child reads the file several times
// and reports its best time. The files stay in the page cache, so all readers read from memory.
//
// Usage: zt_objreader_bench [MB of the large files (default 50)] [runs (default 3)]
// ZT_BENCH_ONLY=<text> runs only the kinds whose name contains the text; ZT_BENCH_NO_ASSIMP=1
// leaves out assimp; ZT_BENCH_KEEP_FILE=1 keeps the generated files (for profiling).

#include "objreader/ObjReader.hpp"

#ifdef ZT_HAVE_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#endif

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{

// A small deterministic generator, so that every run reads the same files.
class Rng
{
public:
    // An xorshift step: the whole state is the next number. Each of the three shift-and-xor steps
    // can be undone, so a state that is not zero cannot become zero; a zero state would yield
    // zeros for ever.
    std::uint64_t Next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    // Uniform in [0, n).
    long Below(long n) { return static_cast<long>(Next() % static_cast<std::uint64_t>(n)); }
    // Uniform in [lo, hi).
    double Between(double lo, double hi)
    {
        // The shift keeps the upper 53 bits, as many as a double holds exactly, and the factor
        // 2^-53 brings them into [0, 1) before they are stretched to the range.
        return lo + (hi - lo) * static_cast<double>(Next() >> 11) * 0x1p-53;
    }

private:
    // Must not be zero. Each new Rng starts from this same value, which is what makes two
    // generations with equal arguments identical.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
};

// Collects a generated file in memory. The generators append lines and count the faces they write;
// Generate then reads both members to size, convert and save the file.
class Text
{
public:
    // Formats one piece into a fixed buffer and appends it. The result must stay below 256
    // characters, because snprintf returns the length it wanted to write and append copies that
    // many. A formatting error (negative result) adds nothing.
    template <class... Args> void Add(const char* format, Args... args)
    {
        char line[256];
        const int n = std::snprintf(line, sizeof(line), format, args...);
        text.append(line, static_cast<std::size_t>(std::max(n, 0)));
    }
    // Holds LF endings for every kind of file; Generate swaps in the kind's own ending afterwards.
    std::string text;
    long faces = 0;
};

// A height-field grid of n x n vertices with positions, texture coordinates and normals, and
// (n - 1)^2 quadrilaterals whose corners use all three.
void Grid(Text& out, long units, Rng&)
{
    // The side of the square is the truncated root of the units: 10000 units give n = 100 and 99 *
    // 99 = 9801 quadrilaterals. At least 2, because the step below divides by n - 1.
    const long n = std::max(2L, static_cast<long>(std::sqrt(static_cast<double>(units))));
    out.Add("# generated grid %ld x %ld\no grid\n", n, n);
    const double step = 1.0 / static_cast<double>(n - 1);
    for (long j = 0; j < n; ++j)
        for (long i = 0; i < n; ++i)
        {
            const double x = i * step, z = j * step;
            out.Add("v %.6f %.6f %.6f\n", x, 0.1 * std::sin(12.0 * x) * std::cos(9.0 * z), z);
        }
    // Texture coordinates and normals are written in the same row order as the positions, so that
    // one index serves all three in the faces.
    for (long j = 0; j < n; ++j)
        for (long i = 0; i < n; ++i)
            out.Add("vt %.6f %.6f\n", i * step, j * step);
    for (long j = 0; j < n; ++j)
        for (long i = 0; i < n; ++i)
        {
            const double x = i * step, z = j * step;
            const double dx = -1.2 * std::cos(12.0 * x) * std::cos(9.0 * z);
            const double dz = 0.9 * std::sin(12.0 * x) * std::sin(9.0 * z);
            // The 1.0 under the root keeps the length at 1 or more, so the divisions below are
            // defined everywhere.
            const double length = std::sqrt(dx * dx + 1.0 + dz * dz);
            out.Add("vn %.6f %.6f %.6f\n", -dx / length, 1.0 / length, -dz / length);
        }
    for (long j = 0; j + 1 < n; ++j)
        for (long i = 0; i + 1 < n; ++i)
        {
            // OBJ indices start at 1, hence the + 1. The corners go around the cell: with n = 3, j
            // = 1, i = 0 they are a = 4, b = 5, c = 8, d = 7. The loops stop one short of n so
            // that c and d stay inside the grid.
            const long a = j * n + i + 1;
            const long b = a + 1, c = a + n + 1, d = a + n;
            out.Add("f %ld/%ld/%ld %ld/%ld/%ld %ld/%ld/%ld %ld/%ld/%ld\n", a, a, a, b, b, b, c, c, c, d, d,
                    d);
            ++out.faces;
        }
}

// Positions as scanning and decimation tools write them: three or four decimal digits.
void ScannedPositions(Text& out, long count, Rng& rng)
{
    for (long k = 0; k < count; ++k)
    {
        const double x = rng.Between(-150, 150), y = rng.Between(-150, 150), z = rng.Between(-20, 200);
        // The lowest random bit picks the number of decimals line by line, so both lengths are
        // mixed throughout the file rather than lying in separate blocks.
        if (rng.Next() & 1)
            out.Add("v %.4f %.4f %.4f\n", x, y, z);
        else
            out.Add("v %.3f %.3f %.3f\n", x, y, z);
    }
}

// The three components are drawn independently and not scaled to unit length; they serve as
// numbers to parse.
void Normals(Text& out, long count, Rng& rng)
{
    for (long k = 0; k < count; ++k)
        out.Add("vn %.4f %.4f %.4f\n", rng.Between(-1, 1), rng.Between(-1, 1), rng.Between(-1, 1));
}

void Texcoords(Text& out, long count, Rng& rng)
{
    for (long k = 0; k < count; ++k)
        out.Add("vt %.4f %.4f\n", rng.Between(0, 1), rng.Between(0, 1));
}

// One triangle whose corners index positions (and normals, texture coordinates) all over the file.
enum class Corners
{
    // Corners such as "7": a position alone.
    Plain,
    // Corners such as "7//7": position and normal share one index.
    Normal,
    // Corners such as "7/3/7": the texture coordinate has its own random index.
    Full
};
// Expects 'vertices' to be at least 1 (Below divides by it) and the file to hold that many
// positions, plus as many normals or texture coordinates as the corner form refers to. The corners
// are drawn independently, so a triangle may name the same vertex twice.
void RandomTriangle(Text& out, long vertices, Corners corners, Rng& rng)
{
    long v[3], t[3];
    for (int k = 0; k < 3; ++k)
    {
        // Below gives 0 to vertices - 1, and the + 1 moves that to the 1-based indices of OBJ.
        v[k] = rng.Below(vertices) + 1;
        // Drawn even where the corner form leaves it out, so each triangle takes the same six
        // numbers from the generator whatever its form.
        t[k] = rng.Below(vertices) + 1;
    }
    switch (corners)
    {
    case Corners::Plain:
        out.Add("f %ld %ld %ld\n", v[0], v[1], v[2]);
        break;
    case Corners::Normal:
        out.Add("f %ld//%ld %ld//%ld %ld//%ld\n", v[0], v[0], v[1], v[1], v[2], v[2]);
        break;
    case Corners::Full:
        out.Add("f %ld/%ld/%ld %ld/%ld/%ld %ld/%ld/%ld\n", v[0], t[0], v[0], v[1], t[1], v[1], v[2], t[2],
                v[2]);
        break;
    }
    ++out.faces;
}

// 'units' vertices and twice as many random triangles.
void RandomMesh(Text& out, long units, Corners corners, Rng& rng)
{
    out.Add("# generated mesh, %ld vertices\n", units);
    ScannedPositions(out, units, rng);
    // Each optional list gets exactly 'units' entries, because RandomTriangle draws its indices
    // from that one range for all lists.
    if (corners != Corners::Plain)
        Normals(out, units, rng);
    if (corners == Corners::Full)
        Texcoords(out, units, rng);
    for (long k = 0; k < 2 * units; ++k)
        RandomTriangle(out, units, corners, rng);
}

// Shared by GroupedMesh and WriteMaterials, so that each material a face group names is also
// defined in the material file.
constexpr int materialCount = 8;

// Many small groups (16 triangles each) and a material switch every 8 triangles.
void GroupedMesh(Text& out, long units, Rng& rng)
{
    // Must match the file name main gives to WriteMaterials; the reader is handed the folder
    // separately.
    out.Add("mtllib zt_objreader_bench.mtl\n");
    ScannedPositions(out, units, rng);
    Normals(out, units, rng);
    for (long k = 0; k < 2 * units; ++k)
    {
        // Triangle 0 opens part0 and a material, triangle 8 changes just the material, triangle 16
        // opens part1 and draws a material again. The draw is random, so a switch may name the
        // material already in use.
        if (k % 16 == 0)
            out.Add("g part%ld\n", k / 16);
        if (k % 8 == 0)
            out.Add("usemtl material%ld\n", rng.Below(materialCount));
        RandomTriangle(out, units, Corners::Normal, rng);
    }
}

// One kind of test file: how its text is made, how its lines end and what it is called in file
// names and tables.
struct Kind
{
    // Also the key by which CompareEndings picks its three kinds.
    const char* id; // in the file name
    // Printed in the tables, searched by ZT_BENCH_ONLY and compared as a whole string in main's
    // summary, so a changed name has to be changed there too.
    const char* name;
    const char* ending; // "\n", "\r\n" or "\r"
    // Called with the text, the number of units and a fresh generator. The text must grow with the
    // units, or the loop in Generate would not end.
    std::function<void(Text&, long, Rng&)> generate;
};

// The three kinds "tri", "tri-crlf" and "tri-cr" share one generator call. Since Generate sizes
// the text before it converts the endings, they hold the same mesh for the same requested size and
// differ in the line endings alone.
std::vector<Kind> Kinds()
{
    return {
        {"grid", "grid, v/vt/vn quads", "\n", Grid},
        {"tri", "triangles, 3-4 decimals", "\n",
         [](Text& t, long n, Rng& r) { RandomMesh(t, n, Corners::Plain, r); }},
        {"tri-crlf", "triangles, CRLF", "\r\n",
         [](Text& t, long n, Rng& r) { RandomMesh(t, n, Corners::Plain, r); }},
        {"tri-cr", "triangles, CR", "\r",
         [](Text& t, long n, Rng& r) { RandomMesh(t, n, Corners::Plain, r); }},
        {"tri-vn", "triangles v//vn", "\n",
         [](Text& t, long n, Rng& r) { RandomMesh(t, n, Corners::Normal, r); }},
        {"tri-vtvn", "triangles v/vt/vn", "\n",
         [](Text& t, long n, Rng& r) { RandomMesh(t, n, Corners::Full, r); }},
        {"groups", "groups + usemtl, v//vn", "\n", GroupedMesh},
    };
}

// What Generate leaves on disk. The megabytes are millions of bytes counted after the line endings
// were converted, so a CRLF file is larger than its LF twin.
struct Generated
{
    std::string path;
    double megabytes = 0.0;
    long faces = 0;
};

// Generates the kind at about 'bytes' (never less), with the kind's line ending.
Generated Generate(const Kind& kind, double bytes, const std::string& path)
{
    // The size of a unit is measured on a sample, then the real file is made a little larger.
    Text sample;
    // The sample has its own generator, so it does not advance the one used for the real file.
    Rng sampleRng;
    kind.generate(sample, 10000, sampleRng);
    // Bytes per unit from the sample, then 2 % on top. If 10000 units took 1,000,000 bytes, a unit
    // is 100 bytes and 50 MB need 500000 units, raised to 510001.
    long units = static_cast<long>(bytes / (static_cast<double>(sample.text.size()) / 10000.0) * 1.02) + 1;
    Text out;
    // The estimate can fall short, as the grid truncates its side to a whole number. Each further
    // attempt starts over with an empty text and a newly seeded generator, so the outcome depends
    // on the final unit count alone.
    for (;;)
    {
        out = Text{};
        Rng rng;
        kind.generate(out, units, rng);
        if (static_cast<double>(out.text.size()) >= bytes)
            break;
        // About 5 % more; the + 1 guarantees progress when units / 20 is zero.
        units += units / 20 + 1;
    }
    std::string text;
    if (std::strcmp(kind.ending, "\n") == 0)
    {
        text = std::move(out.text);
    }
    else
    {
        // Twice the size is enough even if each character were a line end turned into CR LF, so
        // the text is not reallocated while it grows.
        text.reserve(out.text.size() * 2);
        for (const char c : out.text)
        {
            if (c == '\n')
                text += kind.ending;
            else
                text += c;
        }
    }
    // Binary mode, so that the line endings reach the disk exactly as they were built.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // The checks run left to right and stop at the first failure. The result of fclose counts as
    // well, because buffered bytes may be written, and fail, only then.
    if (!file || std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fclose(file) != 0)
    {
        std::perror(path.c_str());
        std::exit(1);
    }
    return {path, static_cast<double>(text.size()) / 1e6, out.faces};
}

// Defines material0 to material7 for the grouped files; the red part of Kd runs from 0.0 to 0.7 so
// that the materials differ.
void WriteMaterials(const std::filesystem::path& path)
{
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (!file)
    {
        std::perror(path.string().c_str());
        std::exit(1);
    }
    for (int k = 0; k < materialCount; ++k)
        std::fprintf(file, "newmtl material%d\nKd 0.%d 0.5 0.5\nKs 0.1 0.1 0.1\nNs 10\n\n", k, k);
    std::fclose(file);
}

struct Work
{
    double found = 0.0;       // what the reader found (faces or lines), to show it really read
    double arraysBytes = 0.0; // the bytes of the parsed arrays (our reader only)
};

// What one reader's child process yielded. The time is the best single run, the CPU times and
// faults are averages over the runs, and the peak is the highest over the child's whole life.
struct Result
{
    double seconds = 0.0;
    Work work;
    long maxRssKb = 0;
    double userSeconds = 0.0; // per run
    double systemSeconds = 0.0;
    double minorFaults = 0.0;
    // False if the child failed or sent no full message; main then ignores the other fields.
    bool ok = false;
};

double Seconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// Runs 'work' 'runs' times in a child process; the child sends its best time and what it found.
Result RunInChild(int runs, const std::function<Work()>& work)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
    {
        std::perror("pipe");
        std::exit(1);
    }
    // The child inherits a copy of the unwritten output. A reader that fails calls std::exit,
    // which flushes that copy, so without this flush the text would be printed twice.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(pipeFds[0]);
        // Time, found count and array bytes. The huge start value loses to the first measured
        // time.
        double message[3] = {1e300, 0.0, 0.0};
        for (int r = 0; r < runs; ++r)
        {
            const auto start = std::chrono::steady_clock::now();
            // The reader's own data is destroyed before the call returns, so the time includes
            // freeing it.
            const Work found = work();
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            message[0] = std::min(message[0], seconds);
            message[1] = found.found;
            message[2] = found.arraysBytes;
        }
        const ssize_t written = write(pipeFds[1], message, sizeof(message));
        // Leaves without running the exit handlers or flushing the stream buffers copied from the
        // parent.
        _exit(written == sizeof(message) ? 0 : 1);
    }
    // The parent has to give up its write end before it reads; otherwise a child that died without
    // writing would leave the read waiting for ever instead of returning 0 bytes.
    close(pipeFds[1]);
    double message[3] = {0.0, 0.0, 0.0};
    // Blocks until the child has finished its runs. The 24 bytes are few enough for a pipe to pass
    // them in one piece.
    const ssize_t got = read(pipeFds[0], message, sizeof(message));
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    // Reaps this child and returns its own resource use; a total over all children would carry the
    // largest peak seen so far into later rows.
    wait4(pid, &status, 0, &usage);
    Result result;
    result.ok = got == sizeof(message) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.seconds = message[0];
    result.work = {message[1], message[2]};
    result.maxRssKb = usage.ru_maxrss;
    // The CPU time of the whole child divided by the runs, so it is a mean and can exceed the best
    // wall time beside it.
    result.userSeconds = Seconds(usage.ru_utime) / runs;
    result.systemSeconds = Seconds(usage.ru_stime) / runs;
    result.minorFaults = static_cast<double>(usage.ru_minflt) / runs;
    return result;
}

// What a reader is given: the file, the folder of its material file and the character that ends
// its lines (for the line scans: CR in a CR-only file, else LF).
struct Input
{
    std::string path;
    std::string folder;
    char lineEnd = '\n';
};

// Counts the elements in use, not the capacity, so spare room in a vector shows up as peak memory
// over the arrays.
template <class T> double Bytes(const std::vector<T>& list)
{
    return static_cast<double>(list.size() * sizeof(T));
}

Work ReadWithObjreader(const Input& input)
{
    objreader::attrib_t attrib;
    std::vector<objreader::shape_t> shapes;
    std::vector<objreader::material_t> materials;
    std::string warn, err;
    if (!objreader::LoadObj(&attrib, &shapes, &materials, &warn, &err, input.path.c_str(),
                            input.folder.c_str()))
    {
        // In a child, exiting with 1 makes RunInChild report the row as failed. CompareEndings
        // calls this in the main process, where it ends the whole benchmark.
        std::fprintf(stderr, "objreader failed: %s\n", err.c_str());
        std::exit(1);
    }
    Work work;
    work.arraysBytes = Bytes(attrib.vertices) + Bytes(attrib.vertex_weights) + Bytes(attrib.normals) +
                       Bytes(attrib.texcoords) + Bytes(attrib.colors) + Bytes(attrib.texcoords0) +
                       Bytes(attrib.texcoords1);
    for (const auto& shape : shapes)
    {
        // One entry per face the reader produced, summed over the shapes.
        work.found += static_cast<double>(shape.mesh.num_face_vertices.size());
        work.arraysBytes += Bytes(shape.mesh.indices) + Bytes(shape.mesh.num_face_vertices) +
                            Bytes(shape.mesh.material_ids) + Bytes(shape.mesh.smoothing_group_ids);
    }
    return work;
}

// One line of the results table: a label and a function that reads the input once and returns what
// it found.
struct Row
{
    // main recognises the block scan and the plain assimp row by the text "memchr" and "no
    // post-processing" in this label.
    const char* name;
    bool ours;
    std::function<Work(const Input&)> work;
};

// The order matters: main takes the peak memory of the first row that succeeds as the baseline for
// the rest, so the row that does nothing comes first.
std::vector<Row> Rows()
{
    std::vector<Row> rows;
    // Finds nothing, so main prints dashes for its rate and its time per face.
    rows.push_back({"nothing (process baseline)", false, [](const Input&) { return Work{}; }});
    rows.push_back({"line scan: std::getline", false,
                    [](const Input& input)
                    {
                        std::ifstream in(input.path, std::ios::binary);
                        std::string line;
                        Work work;
                        // The files end with a line ending, so getline finds no extra unfinished
                        // line and its count agrees with the block scan below.
                        while (std::getline(in, line, input.lineEnd))
                            ++work.found;
                        return work;
                    }});
    rows.push_back({"line scan: 1 MiB blocks + memchr", false,
                    [](const Input& input)
                    {
                        std::FILE* file = std::fopen(input.path.c_str(), "rb");
                        std::vector<char> block(1 << 20);
                        Work work;
                        std::size_t got = 0;
                        while ((got = std::fread(block.data(), 1, block.size(), file)) > 0)
                        {
                            const char* p = block.data();
                            const char* end = p + got;
                            // Counts line ends rather than lines, so a line split across two
                            // blocks is counted once, in the block that holds its end. When p
                            // reaches the end, the length is 0 and memchr returns null, which ends
                            // the loop.
                            while ((p = static_cast<const char*>(std::memchr(p, input.lineEnd, end - p))))
                            {
                                ++work.found;
                                ++p;
                            }
                        }
                        std::fclose(file);
                        return work;
                    }});
    rows.push_back({"objreader::LoadObj", true, ReadWithObjreader});
#ifdef ZT_HAVE_ASSIMP
    // The variable counts as set whatever its value, even "0"; the other switches tested with
    // getenv alone work the same way.
    if (!std::getenv("ZT_BENCH_NO_ASSIMP"))
    {
        for (const bool triangulate : {false, true})
        {
            rows.push_back({triangulate ? "assimp ReadFile (aiProcess_Triangulate)"
                                        : "assimp ReadFile (no post-processing)",
                            false,
                            [triangulate](const Input& input)
                            {
                                // Owns the scene, so the scene is freed when this function
                                // returns, inside the measured time.
                                Assimp::Importer importer;
                                const aiScene* scene =
                                    importer.ReadFile(input.path, triangulate ? aiProcess_Triangulate : 0u);
                                if (!scene)
                                {
                                    std::fprintf(stderr, "assimp failed: %s\n", importer.GetErrorString());
                                    std::exit(1);
                                }
                                Work work;
                                for (unsigned m = 0; m < scene->mNumMeshes; ++m)
                                    work.found += scene->mMeshes[m]->mNumFaces;
                                return work;
                            }});
        }
    }
#endif
    return rows;
}

// The same mesh with LF, CR LF and CR endings, read in turn many times, so that a change in the
// machine's load meets all three alike; the best time of each against LF's.
void CompareEndings(const std::vector<Kind>& kinds, double megabytes, int runs,
                    const std::filesystem::path& folder, const std::string& folderText)
{
    // Ordered by the id list and not by Kinds(), so the LF file comes first; the ratios below
    // divide by entry 0.
    std::vector<const Kind*> chosen;
    for (const char* id : {"tri", "tri-crlf", "tri-cr"})
        for (const Kind& kind : kinds)
            if (std::strcmp(kind.id, id) == 0)
                chosen.push_back(&kind);
    std::vector<Generated> files;
    for (const Kind* kind : chosen)
        files.push_back(
            Generate(*kind, megabytes * 1e6,
                     (folder / ("zt_objreader_bench_endings_" + std::string(kind->id) + ".obj")).string()));
    std::vector<double> best(files.size(), 1e300);
    // The files alternate in the inner loop. These reads run in this process, not in children,
    // since only times are compared here.
    for (int r = 0; r < 3 * runs; ++r)
        for (std::size_t k = 0; k < files.size(); ++k)
        {
            const auto start = std::chrono::steady_clock::now();
            // The line end given here has no effect: ReadWithObjreader uses just the two paths.
            ReadWithObjreader(Input{files[k].path, folderText, '\n'});
            best[k] = std::min(
                best[k], std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    std::printf("\nline endings side by side (%.0f MB, read in turn %d times, best of each):\n", megabytes,
                3 * runs);
    for (std::size_t k = 0; k < files.size(); ++k)
    {
        // Time per byte, not per file, because the CRLF file is larger. With LF at 50 MB in 0.10 s
        // and another file at 50 MB in 0.12 s, the figure is 1.200.
        std::printf("  %-24s %8.4f s %8.1f MB/s   time per byte against LF %.3f\n", chosen[k]->name, best[k],
                    files[k].megabytes / best[k],
                    (best[k] / files[k].megabytes) / (best[0] / files[0].megabytes));
        if (!std::getenv("ZT_BENCH_KEEP_FILE"))
            std::filesystem::remove(files[k].path);
    }
}

// One file's figures for the closing table. A rate left at 0 means that the reader failed or did
// not run, and its ratios are printed as dashes.
struct Summary
{
    std::string kind;
    double megabytes = 0.0;
    double oursMBs = 0.0;
    double oursNsPerFace = 0.0;
    double scanMBs = 0.0;
    double assimpMBs = 0.0;
    double peakOverArrays = 0.0;
};

} // namespace

int main(int argc, char** argv)
{
    const double largeMB = argc > 1 ? std::atof(argv[1]) : 50.0;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    // Text that is not a number becomes 0 and ends here too. The lower limit is the size of the
    // small files.
    if (largeMB < 3.0 || runs < 1)
    {
        std::fprintf(stderr, "usage: %s [MB of the large files >= 3] [runs >= 1]\n", argv[0]);
        return 2;
    }
    const char* only = std::getenv("ZT_BENCH_ONLY");
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string folderText = folder.string() + "/";
    const std::filesystem::path materialFile = folder / "zt_objreader_bench.mtl";
    WriteMaterials(materialFile);
    const std::vector<Row> rows = Rows();
    std::vector<Summary> summaries;

    std::printf("best of %d runs; CPU seconds and page faults are per run of that reader's child\n", runs);
    for (const Kind& kind : Kinds())
    {
        if (only && !std::strstr(kind.name, only))
            continue;
        for (const double megabytes : {largeMB, 3.0})
        {
            // The size is part of the name, as in grid_50 and grid_3.
            const std::string path = (folder / ("zt_objreader_bench_" + std::string(kind.id) + "_" +
                                                std::to_string(static_cast<int>(megabytes)) + ".obj"))
                                         .string();
            const Generated file = Generate(kind, megabytes * 1e6, path);
            // Hand the generator's freed memory back, so that the children do not start with it
            // resident (and reuse it unseen by their peak size).
            malloc_trim(0);
            std::printf("\n== %s: %.1f MB, %ld faces\n", kind.name, file.megabytes, file.faces);
            std::printf("%-40s %8s %8s %8s %8s %8s %7s %7s %8s %8s\n", "reader", "seconds", "MB/s", "ns/face",
                        "peak MB", "over 0", "user s", "sys s", "faults", "found");
            Summary summary{kind.name, file.megabytes};
            long baselineKb = 0;
            for (const Row& row : rows)
            {
                const Input input{file.path, folderText, std::strcmp(kind.ending, "\r") == 0 ? '\r' : '\n'};
                const Result r = RunInChild(runs, [&] { return row.work(input); });
                if (!r.ok)
                {
                    std::printf("%-40s failed\n", row.name);
                    continue;
                }
                // Zero means no baseline yet; the first successful row sets it and so shows 0.0
                // over itself.
                if (baselineKb == 0)
                    baselineKb = r.maxRssKb;
                // Guards the divisions below: a row that found nothing or took no measurable time
                // gets no rate.
                const bool read = r.work.found > 0 && r.seconds > 0;
                const double rate = read ? file.megabytes / r.seconds : 0.0;
                // Uses the faces written by the generator, not those found, so all rows share one
                // divisor: 0.5 s for 5,000,000 faces is 100 ns.
                const double perFace = read ? r.seconds * 1e9 / static_cast<double>(file.faces) : 0.0;
                char rateText[32] = "-", perFaceText[32] = "-";
                if (read)
                {
                    std::snprintf(rateText, sizeof(rateText), "%.1f", rate);
                    std::snprintf(perFaceText, sizeof(perFaceText), "%.1f", perFace);
                }
                const double overBaselineMB = static_cast<double>(r.maxRssKb - baselineKb) / 1024.0;
                std::printf("%-40s %8.4f %8s %8s %8.1f %8.1f %7.3f %7.3f %8.0f %8.0f\n", row.name, r.seconds,
                            rateText, perFaceText, r.maxRssKb / 1024.0, overBaselineMB, r.userSeconds,
                            r.systemSeconds, r.minorFaults, r.work.found);
                if (row.ours)
                {
                    summary.oursMBs = rate;
                    summary.oursNsPerFace = perFace;
                    // Memory over the baseline in bytes against the parsed arrays: 300 MiB over it
                    // for 200 MiB of arrays gives 1.5.
                    if (r.work.arraysBytes > 0)
                        summary.peakOverArrays = overBaselineMB * 1024.0 * 1024.0 / r.work.arraysBytes;
                }
                else if (std::strstr(row.name, "memchr"))
                    summary.scanMBs = rate;
                else if (std::strstr(row.name, "no post-processing"))
                    summary.assimpMBs = rate;
            }
            summaries.push_back(summary);
            if (!std::getenv("ZT_BENCH_KEEP_FILE"))
                std::filesystem::remove(path);
        }
    }

    // Side by side: our rate against the grid of the same size, the line scan and assimp; the CR
    // and CRLF files against the LF file of the same content; peak memory against the arrays.
    const auto find = [&](const char* kind, double megabytes) -> const Summary*
    {
        // Real sizes differ a little between kinds, so half the size is allowed as distance: asked
        // for 52 MB, a 51 MB file matches and a 3.1 MB file does not. The returned pointer stays
        // valid because the list no longer grows.
        for (const Summary& s : summaries)
            if (s.kind == kind && std::fabs(s.megabytes - megabytes) < 0.5 * megabytes)
                return &s;
        return nullptr;
    };
    std::printf("\n%-26s %7s %9s %8s %9s %9s %9s %9s %10s\n", "objreader::LoadObj on", "MB", "MB/s",
                "ns/face", "grid/this", "scan/this", "this/assimp", "ending/LF", "peak/arrays");
    for (const Summary& s : summaries)
    {
        // Null if ZT_BENCH_ONLY left that kind out; the column then keeps its dash.
        const Summary* grid = find("grid, v/vt/vn quads", s.megabytes);
        const Summary* lf = find("triangles, 3-4 decimals", s.megabytes);
        const bool ending = s.kind == "triangles, CR" || s.kind == "triangles, CRLF";
        char gridText[16] = "-", scanText[16] = "-", assimpText[16] = "-", endingText[16] = "-";
        // The grid's rate over this one's, so slower files score higher: 600 against 400 MB/s
        // gives 1.50.
        if (grid && s.oursMBs > 0)
            std::snprintf(gridText, sizeof(gridText), "%.2f", grid->oursMBs / s.oursMBs);
        if (s.oursMBs > 0 && s.scanMBs > 0)
            std::snprintf(scanText, sizeof(scanText), "%.1f", s.scanMBs / s.oursMBs);
        // The other way round from the two ratios above: here a larger value means that our reader
        // is faster.
        if (s.assimpMBs > 0)
            std::snprintf(assimpText, sizeof(assimpText), "%.1f", s.oursMBs / s.assimpMBs);
        if (ending && lf && s.oursMBs > 0)
            std::snprintf(endingText, sizeof(endingText), "%.2f", lf->oursMBs / s.oursMBs);
        std::printf("%-26s %7.1f %9.1f %8.1f %9s %9s %9s %9s %10.2f\n", s.kind.c_str(), s.megabytes,
                    s.oursMBs, s.oursNsPerFace, gridText, scanText, assimpText, endingText, s.peakOverArrays);
    }
    // Runs if the filter is part of this name, so "tri" or "CR" start it and "CRLF" does not.
    if (!only || std::strstr("triangles, CR", only))
        for (const double megabytes : {largeMB, 3.0})
            CompareEndings(Kinds(), megabytes, runs, folder, folderText);

    std::printf("\n'found': lines for the scans, triangles for objreader, faces for assimp; ns/face per face "
                "of the file\n(quadrilaterals in the grid). grid/this, scan/this, ending/LF: time ratios "
                "(1 = as fast).\npeak/arrays: peak resident size over the baseline, against the bytes of "
                "the parsed arrays.\n");
    // Removed last, because the grouped files in the main loop name it.
    if (!std::getenv("ZT_BENCH_KEEP_FILE"))
        std::filesystem::remove(materialFile);
    return 0;
}
