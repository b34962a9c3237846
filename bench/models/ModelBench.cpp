// Model loading on the real device: a generated grid mesh (positions with colours, texture
// coordinates, normals, quadrilateral faces) read by the OBJ reader, de-duplicated into build
// shapes and uploaded into device-local buffers. Prints the three stages side by side, the whole
// LoadModel path, and the peak resident memory.

#include "BenchStats.hpp"

#include "ModelBuild.hpp"
#include "WindowSettings.hpp"
#include "ZeDevice.hpp"
#include "ZeModel.hpp"
#include "objreader/ObjReader.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace Zetorvin;
using namespace ZetorvinBench;

namespace
{

// A side x side grid of corners in one shape: every inner position is shared by four quads.
std::uintmax_t WriteGrid(const std::string& path, int side)
{
    // Records go out as positions, texture coordinates, one normal, then faces. Positions and
    // texture coordinates run in the same row order, so one number serves as both indices of a
    // face corner.
    std::ofstream out(path);
    char line[160];
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            const float fx = x * 0.01f, fy = y * 0.01f;
            // The height repeats with x * y modulo 97, so z stays between 0 and 0.096.
            std::snprintf(line, sizeof line, "v %.5f %.5f %.5f %.4f %.4f %.4f 1\n", fx, fy,
                          0.001f * ((x * y) % 97), x / float(side), y / float(side), 0.5f);
            out << line;
        }
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            // Dividing by side - 1 makes the last column and row land exactly on 1.
            std::snprintf(line, sizeof line, "vt %.6f %.6f\n", x / float(side - 1), y / float(side - 1));
            out << line;
        }
    out << "vn 0 0 1\n";
    // Stopping one short in both directions leaves (side - 1) squared quads, 576081 for a side of
    // 760.
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x)
        {
            // OBJ indices start at 1, hence the + 1. With side 760 the first quad is 1, 2, 762,
            // 761: counter-clockwise seen from +z, which agrees with the normal.
            const int a = y * side + x + 1, b = a + 1, c = a + side + 1, d = a + side;
            std::snprintf(line, sizeof line, "f %d/%d/1 %d/%d/1 %d/%d/1 %d/%d/1\n", a, a, b, b, c, c, d, d);
            out << line;
        }
    // Closing flushes the stream's buffer; otherwise the size read next could miss the tail of the
    // file.
    out.close();
    return std::filesystem::file_size(path);
}

} // namespace

int main(int argc, char** argv)
{
    const int side = argc > 1 ? std::atoi(argv[1]) : 760;
    const int rounds = 3;
    const std::string path = (std::filesystem::temp_directory_path() / "zt_model_bench.obj").string();
    // The grid is written here, before any clock starts, so its cost enters none of the timings.
    const double fileMiB = static_cast<double>(WriteGrid(path, side)) / (1024.0 * 1024.0);
    std::printf("grid %d x %d, file %.1f MiB\n", side, side, fileMiB);
    std::fflush(stdout);

    try
    {
        // Declared before the device, so the settings outlive it when the block is left, by an
        // exception too.
        WindowSettings settings;
        settings.OpenWindow();
        ZeDevice device(settings);

        std::vector<double> readMs, dedupMs, uploadMs, wholeMs;
        size_t vertices = 0, indices = 0;
        for (int round = 0; round < rounds; ++round)
        {
            // The stages of LoadModel one by one, then the model's upload.
            auto t0 = Clock::now();
            objreader::attrib_t attrib;
            std::vector<objreader::shape_t> shapes;
            std::vector<objreader::material_t> materials;
            std::string warn, err;
            if (!objreader::LoadObj(&attrib, &shapes, &materials, &warn, &err, path.c_str(),
                                    "Resources/Models/"))
                throw std::runtime_error(err);
            auto t1 = Clock::now();
            ZeModel::Builder builder;
            builder.shapes = BuildShapes(attrib, shapes, path);
            auto t2 = Clock::now();
            {
                // t3 is taken while the model is alive, so the upload time leaves out its
                // destruction. The scope then frees it before the whole path builds a second one.
                ZeModel model(device, builder);
                auto t3 = Clock::now();
                readMs.push_back(Milliseconds(t0, t1));
                dedupMs.push_back(Milliseconds(t1, t2));
                uploadMs.push_back(Milliseconds(t2, t3));
            }
            // The file names no object or group, so shape 0 holds the entire grid. Each round
            // overwrites the counts with those of the same file.
            vertices = builder.shapes[0]->vertices.size();
            indices = builder.shapes[0]->indices.size();

            // The whole path as the scene runs it.
            auto w0 = Clock::now();
            {
                // Unlike the staged upload, this time is taken after the scope closes, so it
                // includes destroying the model and its builder.
                ZeModel::Builder whole;
                whole.LoadModel(path);
                ZeModel model(device, whole);
            }
            wholeMs.push_back(Milliseconds(w0, Clock::now()));
        }

        const double read = Median(readMs), dedup = Median(dedupMs), upload = Median(uploadMs);
        std::printf("corners %zu -> vertices %zu (%.1f MiB vertex data), median of %d rounds:\n", indices,
                    vertices, vertices * sizeof(Vertex) / (1024.0 * 1024.0), rounds);
        std::printf("  %-28s %9.1f ms  %6.1f MiB/s\n", "read (objreader::LoadObj)", read,
                    fileMiB / (read / 1000.0));
        // Milliseconds times 1e6 are nanoseconds: 100 ms over 2 million corners gives 50 ns each.
        std::printf("  %-28s %9.1f ms  %6.2f x read  %6.1f ns/corner\n", "de-duplication (BuildShapes)",
                    dedup, dedup / read, dedup * 1e6 / static_cast<double>(indices));
        std::printf("  %-28s %9.1f ms  %6.2f x read\n", "upload (ZeModel)", upload, upload / read);
        std::printf("  %-28s %9.1f ms\n", "LoadModel + ZeModel", Median(wholeMs));
        std::printf("peak resident %.1f MiB\n", PeakResidentMiB());
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "%s\n", error.what());
        // The return below skips the removal at the end of main, so the temporary grid is deleted
        // here as well.
        std::filesystem::remove(path);
        return 1;
    }
    std::filesystem::remove(path);
    return 0;
}
