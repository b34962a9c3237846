// Throughput and peak memory of reading one large OBJ file: our reader against assimp's OBJ
// importer and against plain line scans (the byte-reading limit). Each reader runs in its own
// child process, so that its peak resident size (ru_maxrss of that child) is its own; each child
// reads the file several times and reports its best time. The file is generated first and stays
// in the page cache, so all readers read from memory, not from the disk.
//
// Usage: zt_objreader_bench [grid size (default 720)] [runs (default 3)]
// With ZT_BENCH_KEEP_FILE set the generated file is kept (for profiling).

#include "objreader/ObjReader.hpp"

#ifdef ZT_HAVE_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#endif

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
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

// A height-field grid of n x n vertices with positions, texture coordinates and normals, and
// (n - 1)^2 quadrilaterals whose corners use all three.
void WriteGrid(const std::string& path, int n)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
    {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::fprintf(file, "# generated grid %d x %d\no grid\n", n, n);
    const double step = 1.0 / (n - 1);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            const double x = i * step, z = j * step;
            std::fprintf(file, "v %.6f %.6f %.6f\n", x, 0.1 * std::sin(12.0 * x) * std::cos(9.0 * z), z);
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            std::fprintf(file, "vt %.6f %.6f\n", i * step, j * step);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            const double x = i * step, z = j * step;
            const double dx = -1.2 * std::cos(12.0 * x) * std::cos(9.0 * z);
            const double dz = 0.9 * std::sin(12.0 * x) * std::sin(9.0 * z);
            const double length = std::sqrt(dx * dx + 1.0 + dz * dz);
            std::fprintf(file, "vn %.6f %.6f %.6f\n", -dx / length, 1.0 / length, -dz / length);
        }
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i)
        {
            const long a = static_cast<long>(j) * n + i + 1;
            const long b = a + 1, c = a + n + 1, d = a + n;
            std::fprintf(file, "f %ld/%ld/%ld %ld/%ld/%ld %ld/%ld/%ld %ld/%ld/%ld\n", a, a, a, b, b, b, c, c,
                         c, d, d, d);
        }
    std::fclose(file);
}

struct Result
{
    double seconds = 0.0;
    double check = 0.0; // what the reader found (triangles, faces or lines), to show it really read
    long maxRssKb = 0;
    bool ok = false;
};

// Runs 'work' 'runs' times in a child process; the child sends its best time and its check value.
Result RunInChild(int runs, const std::function<double()>& work)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
    {
        std::perror("pipe");
        std::exit(1);
    }
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(pipeFds[0]);
        double message[2] = {1e300, 0.0};
        for (int r = 0; r < runs; ++r)
        {
            const auto start = std::chrono::steady_clock::now();
            message[1] = work();
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            message[0] = std::min(message[0], seconds);
        }
        const ssize_t written = write(pipeFds[1], message, sizeof(message));
        _exit(written == sizeof(message) ? 0 : 1);
    }
    close(pipeFds[1]);
    double message[2] = {0.0, 0.0};
    const ssize_t got = read(pipeFds[0], message, sizeof(message));
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Result result;
    result.ok = got == sizeof(message) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.seconds = message[0];
    result.check = message[1];
    result.maxRssKb = usage.ru_maxrss;
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 720;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    if (n < 2 || runs < 1)
    {
        std::fprintf(stderr, "usage: %s [grid size >= 2] [runs >= 1]\n", argv[0]);
        return 2;
    }
    const std::string path = (std::filesystem::temp_directory_path() / "zt_objreader_bench.obj").string();
    WriteGrid(path, n);
    const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    const long triangles = 2L * (n - 1) * (n - 1);
    std::printf("file: %s, %.1f MB, %d x %d grid, %ld quads (%ld triangles), best of %d runs\n\n",
                path.c_str(), megabytes, n, n, triangles / 2, triangles, runs);

    struct Row
    {
        const char* name;
        std::function<double()> work;
    };
    std::vector<Row> rows;
    rows.push_back({"nothing (process baseline)", [] { return 0.0; }});
    rows.push_back({"line scan: std::getline", [&]
                    {
                        std::ifstream in(path, std::ios::binary);
                        std::string line;
                        double lines = 0;
                        while (std::getline(in, line))
                            ++lines;
                        return lines;
                    }});
    rows.push_back({"line scan: 1 MiB blocks + memchr", [&]
                    {
                        std::FILE* file = std::fopen(path.c_str(), "rb");
                        std::vector<char> block(1 << 20);
                        double lines = 0;
                        std::size_t got = 0;
                        while ((got = std::fread(block.data(), 1, block.size(), file)) > 0)
                        {
                            const char* p = block.data();
                            const char* end = p + got;
                            while ((p = static_cast<const char*>(std::memchr(p, '\n', end - p))))
                            {
                                ++lines;
                                ++p;
                            }
                        }
                        std::fclose(file);
                        return lines;
                    }});
    rows.push_back(
        {"objreader::LoadObj", [&]
         {
             objreader::attrib_t attrib;
             std::vector<objreader::shape_t> shapes;
             std::vector<objreader::material_t> materials;
             std::string warn, err;
             if (!objreader::LoadObj(&attrib, &shapes, &materials, &warn, &err, path.c_str(), nullptr))
             {
                 std::fprintf(stderr, "objreader failed: %s\n", err.c_str());
                 std::exit(1);
             }
             double faces = 0;
             for (const auto& shape : shapes)
                 faces += static_cast<double>(shape.mesh.num_face_vertices.size());
             return faces;
         }});
#ifdef ZT_HAVE_ASSIMP
    for (const bool triangulate : {false, true})
    {
        rows.push_back(
            {triangulate ? "assimp ReadFile (aiProcess_Triangulate)" : "assimp ReadFile (no post-processing)",
             [&path, triangulate]
             {
                 Assimp::Importer importer;
                 const aiScene* scene = importer.ReadFile(path, triangulate ? aiProcess_Triangulate : 0u);
                 if (!scene)
                 {
                     std::fprintf(stderr, "assimp failed: %s\n", importer.GetErrorString());
                     std::exit(1);
                 }
                 double faces = 0;
                 for (unsigned m = 0; m < scene->mNumMeshes; ++m)
                     faces += scene->mMeshes[m]->mNumFaces;
                 return faces;
             }});
    }
#endif

    std::printf("%-42s %9s %9s %12s %14s %12s\n", "reader", "seconds", "MB/s", "peak RSS MB", "over baseline",
                "found");
    long baselineKb = 0;
    for (const Row& row : rows)
    {
        const Result r = RunInChild(runs, row.work);
        if (!r.ok)
        {
            std::printf("%-42s failed\n", row.name);
            continue;
        }
        if (baselineKb == 0)
            baselineKb = r.maxRssKb;
        char rate[32] = "-";
        if (r.check > 0 && r.seconds > 0)
            std::snprintf(rate, sizeof(rate), "%.1f", megabytes / r.seconds);
        std::printf("%-42s %9.3f %9s %12.1f %14.1f %12.0f\n", row.name, r.seconds, rate, r.maxRssKb / 1024.0,
                    (r.maxRssKb - baselineKb) / 1024.0, r.check);
    }
    std::printf("\n'found': lines for the scans, triangles for objreader, faces for assimp.\n");
    if (!std::getenv("ZT_BENCH_KEEP_FILE"))
        std::filesystem::remove(path);
    return 0;
}
