#include "objreader/ObjReader.hpp"

#include "FileChecks.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <set>

namespace objreader
{

namespace
{

constexpr int maxTagValues = 8192;
constexpr std::size_t reservedTriangles = std::size_t{1} << 16; // see CloseShape
constexpr std::size_t fileBlock = std::size_t{1} << 20;         // see the file form of LoadObj

bool isKeyword(const char* token, char c0)
{
    return token[0] == c0 && isBlank(token[1]);
}
bool isKeyword(const char* token, char c0, char c1)
{
    return token[0] == c0 && token[1] == c1 && isBlank(token[2]);
}
bool isKeyword(const char* token, const char* word, std::size_t length)
{
    return std::strncmp(token, word, length) == 0 && isBlank(token[length]);
}

bool hasPrimitives(const shape_t& shape)
{
    return !shape.mesh.indices.empty() || !shape.lines.indices.empty() || !shape.points.indices.empty();
}

void append(std::string* text, const std::string& message)
{
    if (text)
        *text += message;
}

// The integer conversion of an index at the cursor, then on to the next '/', blank, tab, CR or
// the end. A run of up to seven plain digits (the common case) is found and converted eight
// bytes at a time; this needs eight readable bytes at the cursor, which the line buffer's
// padding guarantees (see LineBuffer).
inline int parseIndex(const char*& token)
{
    const std::uint64_t word = words::load(token);
    const std::uint64_t ends = words::nonDigitFlags(word);
    if ((ends & 0xFF) == 0 && ends != 0)
    {
        const int digits = std::countr_zero(ends) / 8;
        const int value = static_cast<int>(words::wordDigitsValue(word, digits));
        token = findIndexEnd(token + digits);
        return value;
    }
    const int general = toInt(token);
    token = findIndexEnd(token);
    return general;
}

// The common corners, "v", "v/t", "v//n" and "v/t/n" with positive indices of one to seven digits
// each and a token end behind them, each index read as one word. False, with nothing changed, for
// every other form (a zero index, which warns, included), which parseCorner then reads. Needs 16
// readable bytes behind each index's start (see LineBuffer).
inline bool parsePlainCorner(const char*& token, vertex_index_t& corner)
{
    const char* p = token;
    int v = 0, t = 0, n = 0, digits = 0;
    if (!words::plainIndex(p, v, digits))
        return false;
    p += digits;
    if (*p == '/')
    {
        ++p;
        if (*p != '/')
        {
            if (!words::plainIndex(p, t, digits))
                return false;
            p += digits;
        }
        if (*p == '/')
        {
            ++p;
            if (!words::plainIndex(p, n, digits))
                return false;
            p += digits;
        }
    }
    if (!isTokenEnd(*p))
        return false;
    corner.v_idx = v - 1;
    corner.vt_idx = t - 1;
    corner.vn_idx = n - 1;
    token = p;
    return true;
}

// fixIndex with the common case (a positive index) decided inline.
inline bool resolveIndex(const char*& token, int count, int* result, bool allowZero,
                         const warning_context& context)
{
    const int idx = parseIndex(token);
    if (idx > 0)
    {
        *result = idx - 1;
        return true;
    }
    return fixIndex(idx, count, result, allowZero, context);
}

// One corner "v", "v/t", "v//n" or "v/t/n". False when an index does not resolve.
bool parseCorner(const char*& token, int vCount, int vnCount, int vtCount, const warning_context& context,
                 vertex_index_t& corner)
{
    vertex_index_t vi;
    if (!resolveIndex(token, vCount, &vi.v_idx, false, context))
        return false;
    if (*token == '/')
    {
        ++token;
        if (*token == '/')
        {
            ++token;
            if (!resolveIndex(token, vnCount, &vi.vn_idx, true, context))
                return false;
        }
        else
        {
            if (!resolveIndex(token, vtCount, &vi.vt_idx, true, context))
                return false;
            if (*token == '/')
            {
                ++token;
                if (!resolveIndex(token, vnCount, &vi.vn_idx, true, context))
                    return false;
            }
        }
    }
    corner = vi;
    return true;
}

// The state of one load of a stream.
class ObjLoad
{
public:
    ObjLoad(std::string* warn, std::string* err, MaterialReader* materialReader, std::vector<shape_t>& shapes,
            std::vector<material_t>& materials)
        : warn(warn), err(err), materialReader(materialReader), shapes(shapes), materials(materials)
    {
    }

    bool Run(std::istream& in, attrib_t& attrib)
    {
        LineBuffer line;
        for (;;)
        {
            // Only at the stream's end (or on a stream that cannot be read) does a line come
            // back empty with the stream no longer good.
            if (!safeGetline(in, line).good() && line.empty())
                break;
            ++lineNumber;
            textEnd = line.PaddedEnd();
            // A byte-order mark before the first record would hide that record (and shift every
            // later index by one).
            const char* text = lineNumber == 1 ? skipByteOrderMark(line.c_str()) : line.c_str();
            const char* token = recordStart(text);
            if (token && !ParseRecord(token))
                return false;
        }
        Finish(attrib);
        return true;
    }

private:
    int PositionCount() const { return static_cast<int>(positions.size() / 3); }
    int NormalCount() const { return static_cast<int>(normals.size() / 3); }
    int TexcoordCount() const { return static_cast<int>(texcoords.size() / 4); }
    warning_context Context() const { return warning_context{warn, lineNumber}; }
    std::string LineText() const { return toString(lineNumber); }

    bool ParseRecord(const char* token)
    {
        switch (token[0])
        {
        case 'v':
            return ParseVertexRecord(token);
        case 'f':
            if (isBlank(token[1]))
                return ParseFace(token + 2);
            break;
        case 'l':
            if (isBlank(token[1]))
                return ParsePolyline(token + 2, false);
            break;
        case 'p':
            if (isBlank(token[1]))
                return ParsePolyline(token + 2, true);
            break;
        case 'u':
            if (std::strncmp(token, "usemtl", 6) == 0)
                UseMaterial(token + 6);
            break;
        case 'm':
            if (isKeyword(token, "mtllib", 6) && materialReader)
                LoadMaterialLibraries(token + 7);
            break;
        case 'g':
            if (isBlank(token[1]))
                NewGroup(token);
            break;
        case 'o':
            if (isBlank(token[1]))
                NewObject(token + 2);
            break;
        case 't':
            if (isBlank(token[1]))
                ParseTag(token + 2);
            break;
        case 's':
            if (isBlank(token[1]))
                ParseSmoothingGroup(token + 2);
            break;
        default:
            break;
        }
        return true;
    }

    bool ParseVertexRecord(const char* token)
    {
        if (isKeyword(token, 'v'))
        {
            token += 2;
            float x, y, z, r, g, b, a;
            parseVertexWithColor(&x, &y, &z, &r, &g, &b, &a, token, 0.0, 0.0, 0.0, textEnd);
            positions.push_back(x);
            positions.push_back(y);
            positions.push_back(z);
            weights.push_back(r);
            colors.push_back(r);
            colors.push_back(g);
            colors.push_back(b);
            colors.push_back(a);
        }
        else if (isKeyword(token, 'v', 'c'))
        {
            token += 3;
            ReadNumbers(colors, token, {0.0, 0.0, 0.0, 1.0});
        }
        else if (isKeyword(token, 'v', 'n'))
        {
            token += 3;
            ReadNumbers(normals, token, {0.0, 0.0, 0.0});
        }
        else if (isKeyword(token, 'v', 't'))
        {
            token += 3;
            const float u = readRealInText(token, textEnd, 0.0);
            const float v = readRealInText(token, textEnd, 0.0);
            texcoords.push_back(u);
            texcoords.push_back(v);
            texcoords.push_back(0.0f);
            texcoords.push_back(0.0f);
        }
        else if (isKeyword(token, "vt0", 3))
        {
            token += 4;
            ReadNumbers(texcoords0, token, {0.0, 0.0, 0.0, 1.0});
        }
        else if (isKeyword(token, "vt1", 3))
        {
            token += 4;
            ReadNumbers(texcoords1, token, {0.0, 0.0, 0.0, 1.0});
        }
        else if (isKeyword(token, 'v', 'w'))
        {
            return ParseSkinWeight(token + 3);
        }
        return true;
    }

    template <std::size_t N>
    void ReadNumbers(std::vector<float>& list, const char*& token, const double (&defaults)[N]) const
    {
        for (const double d : defaults)
            list.push_back(readRealInText(token, textEnd, d));
    }

    bool ParseSkinWeight(const char* token)
    {
        skin_weight_t record;
        record.vertex_id = parseInt(token);
        skipBlanksAndCR(token);
        while (*token != '\0')
        {
            const float joint = readRealInText(token, textEnd, -1.0);
            if (joint < 0.0f)
            {
                append(err, "Failed parse `vw' line. joint_id is negative. line " + LineText() + ".)\n");
                return false;
            }
            // Joints beyond the 32-bit range (the parser never yields NaN) fail too, instead of
            // being truncated into garbage.
            if (joint >= 2147483648.0f)
            {
                append(err, "Failed parse `vw' line. joint_id is out of range. line " + LineText() + ".)\n");
                return false;
            }
            const float weight = readRealInText(token, textEnd, 0.0);
            record.weightValues.push_back(joint_and_weight_t{static_cast<int>(joint), weight});
            skipBlanksAndCR(token);
        }
        skinWeights.push_back(std::move(record));
        return true;
    }

    // Reads the corners behind "f", "l" or "p" into 'out'; false (message in err) on a bad index.
    bool ParseCorners(const char* token, char record, std::vector<vertex_index_t>& out)
    {
        const int vCount = PositionCount();
        const int vnCount = NormalCount();
        const int vtCount = TexcoordCount();
        const warning_context context = Context();
        skipBlanks(token);
        while (*token != '\0')
        {
            const char* before = token;
            vertex_index_t corner;
            if (parsePlainCorner(token, corner))
            {
                out.push_back(corner);
                skipBlanksAndCR(token);
                continue;
            }
            if (!parseCorner(token, vCount, vnCount, vtCount, context, corner))
            {
                if (record == 'f')
                    append(err,
                           "Failed to parse `f' line (e.g. a zero value for vertex index or invalid relative "
                           "vertex index). Line " +
                               LineText() + ").\n");
                else
                    append(err, std::string("Failed to parse `") + record +
                                    "' line (e.g. a zero value for vertex index. Line " + LineText() +
                                    ").\n");
                return false;
            }
            out.push_back(corner);
            if (token == before) // cannot happen for a resolved corner; never loop on the spot
                ++token;
            skipBlanksAndCR(token);
        }
        return true;
    }

    bool ParseFace(const char* token)
    {
        // Faces wait for the flush, which exports them with the positions read up to then. A
        // face whose triangulation needs no position that a later line may still bring (a
        // triangle needs none; a larger face needs all of its corners read), with nothing
        // waiting before it, is "ready": exporting it earlier gives the same triangles, and it
        // never warns, so the messages keep their order. The newest ready face is held in the
        // group; when the next face comes, the held one is exported as the flush would export it
        // and the new face read into its place. The flush thus still finds a face whenever faces
        // came since the last one, and hands the shape its name and the tags read up to then.
        // (A face that fails to read fails the whole load, so nothing exports the group again.)
        if (heldFaceReady)
        {
            face_t& held = pending.faceGroup.front();
            detail::exportFace(currentShape.mesh, held, currentMaterial, positions, warn, scratch);
            held.smoothing_group_id = currentSmoothingGroup;
            std::vector<vertex_index_t>& corners = held.vertex_indices;
            corners.clear();
            if (!ReadFaceCorners(token, corners))
                return false;
            heldFaceReady = CanTriangulateNow(corners);
            return true;
        }
        faceCorners.clear();
        if (!ReadFaceCorners(token, faceCorners))
            return false;
        heldFaceReady = pending.faceGroup.empty() && CanTriangulateNow(faceCorners);
        face_t face;
        face.smoothing_group_id = currentSmoothingGroup;
        face.vertex_indices = std::move(spareCorners); // the storage of the group's last first face
        face.vertex_indices.assign(faceCorners.begin(), faceCorners.end());
        pending.faceGroup.push_back(std::move(face));
        return true;
    }

    bool ReadFaceCorners(const char* token, std::vector<vertex_index_t>& corners)
    {
        if (!ParseCorners(token, 'f', corners))
            return false;
        for (const vertex_index_t& c : corners)
        {
            greatestV = std::max(greatestV, c.v_idx);
            greatestVt = std::max(greatestVt, c.vt_idx);
            greatestVn = std::max(greatestVn, c.vn_idx);
        }
        return true;
    }

    bool CanTriangulateNow(const std::vector<vertex_index_t>& corners) const
    {
        if (corners.size() == 3)
            return true;
        if (corners.size() < 3)
            return false; // warns at the flush
        const std::uint64_t count = positions.size() / 3;
        for (const vertex_index_t& c : corners)
            if (c.v_idx < 0 || static_cast<std::uint64_t>(c.v_idx) >= count)
                return false;
        return true;
    }

    bool ParsePolyline(const char* token, bool points)
    {
        std::vector<vertex_index_t> corners;
        if (!ParseCorners(token, points ? 'p' : 'l', corners))
            return false;
        (points ? pending.pointsGroup : pending.lineGroup).push_back(std::move(corners));
        return true;
    }

    void UseMaterial(const char* token)
    {
        const std::string name = parseString(token);
        int id = -1;
        const auto found = materialMap.find(name);
        if (found != materialMap.end())
            id = found->second;
        else
            append(warn, "material [ '" + name + "' ] not found in .mtl\n");
        if (id == currentMaterial)
            return;
        // The pending primitives go into the current shape under the previous material; the
        // shape itself stays open. Polylines and points are cleared too, so that each reaches
        // the shape once rather than at every later flush.
        Flush();
        ClearPending();
        currentMaterial = id;
    }

    void LoadMaterialLibraries(const char* token)
    {
        std::vector<std::string> names;
        SplitString(token, ' ', '\\', names);
        if (names.empty())
        {
            append(warn,
                   "Looks like empty filename for mtllib. Use default material (line " + LineText() + ".)\n");
            return;
        }
        bool present = false;
        for (const std::string& name : names)
        {
            if (loadedMaterialFiles.count(name) != 0)
            {
                present = true;
                continue;
            }
            std::string readerWarn;
            std::string readerErr;
            const bool ok = (*materialReader)(name, &materials, &materialMap, &readerWarn, &readerErr);
            if (!readerWarn.empty())
                append(warn, readerWarn);
            if (!readerErr.empty())
                append(err, readerErr);
            if (ok)
            {
                loadedMaterialFiles.insert(name);
                present = true;
                break;
            }
        }
        if (!present)
            append(warn, "Failed to load material file(s). Use default material.\n");
    }

    // Closes the current shape (it joins the list when it holds anything) and opens a new one.
    void CloseShape()
    {
        Flush();
        const std::size_t triangles = std::min(currentShape.mesh.num_face_vertices.size(), reservedTriangles);
        if (hasPrimitives(currentShape))
            shapes.push_back(std::move(currentShape));
        currentShape = shape_t{};
        ClearPending();
        // Room for as many triangles as the closed shape held (up to a bound, so that a large shape
        // leaves no large room to a small one behind it): in a file of many like-sized groups the
        // lists of each shape then grow at once rather than piece by piece.
        mesh_t& mesh = currentShape.mesh;
        mesh.indices.reserve(3 * triangles);
        mesh.num_face_vertices.reserve(triangles);
        mesh.material_ids.reserve(triangles);
        mesh.smoothing_group_ids.reserve(triangles);
    }

    void NewGroup(const char* token)
    {
        CloseShape();
        std::vector<std::string> words;
        while (*token != '\0')
        {
            words.push_back(parseString(token));
            skipBlanksAndCR(token);
        }
        currentName.clear();
        if (words.size() < 2)
        {
            append(warn, "Empty group name. line: " + LineText() + "\n");
            return;
        }
        currentName = words[1];
        for (std::size_t k = 2; k < words.size(); ++k)
            currentName += " " + words[k];
    }

    void NewObject(const char* token)
    {
        CloseShape();
        currentName = token;
    }

    void ParseTag(const char* token)
    {
        tag_t tag;
        tag.name = parseString(token);
        tag_sizes sizes = parseTagTriple(token);
        sizes.num_ints = std::clamp(sizes.num_ints, 0, maxTagValues);
        sizes.num_reals = std::clamp(sizes.num_reals, 0, maxTagValues);
        sizes.num_strings = std::clamp(sizes.num_strings, 0, maxTagValues);
        tag.intValues.reserve(static_cast<std::size_t>(sizes.num_ints));
        for (int k = 0; k < sizes.num_ints; ++k)
            tag.intValues.push_back(parseInt(token));
        tag.floatValues.reserve(static_cast<std::size_t>(sizes.num_reals));
        for (int k = 0; k < sizes.num_reals; ++k)
            tag.floatValues.push_back(readRealInText(token, textEnd, 0.0));
        tag.stringValues.reserve(static_cast<std::size_t>(sizes.num_strings));
        for (int k = 0; k < sizes.num_strings; ++k)
            tag.stringValues.push_back(parseString(token));
        tags.push_back(std::move(tag));
    }

    void ParseSmoothingGroup(const char* token)
    {
        skipBlanks(token);
        if (*token == '\0')
            return;
        if (std::strncmp(token, "off", 3) == 0)
        {
            currentSmoothingGroup = 0;
            return;
        }
        const int value = parseInt(token);
        currentSmoothingGroup = value < 0 ? 0u : static_cast<std::uint32_t>(value);
    }

    // Exports the pending primitives into the current shape; false when nothing was pending.
    bool Flush()
    {
        return exportGroupsToShape(&currentShape, pending, tags, currentMaterial, currentName, true,
                                   positions, warn);
    }

    void ClearPending()
    {
        if (!pending.faceGroup.empty())
            spareCorners = std::move(pending.faceGroup.front().vertex_indices);
        pending.Clear();
        heldFaceReady = false;
    }

    void Finish(attrib_t& attrib)
    {
        const std::string n = LineText();
        if (greatestV >= PositionCount())
            append(warn, "Vertex indices out of bounds (line " + n + ".)\n\n");
        if (greatestVn >= NormalCount())
            append(warn, "Vertex normal indices out of bounds (line " + n + ".)\n\n");
        if (greatestVt >= TexcoordCount())
            append(warn, "Vertex texcoord indices out of bounds (line " + n + ".)\n\n");

        // A shape whose polylines or points an earlier material change exported still counts.
        if (Flush() || hasPrimitives(currentShape))
            shapes.push_back(std::move(currentShape));
        ClearPending();

        attrib.vertices = std::move(positions);
        attrib.vertex_weights = std::move(weights);
        attrib.normals = std::move(normals);
        attrib.texcoords = std::move(texcoords);
        attrib.texcoord_ws.clear();
        attrib.colors = std::move(colors);
        attrib.texcoords0 = std::move(texcoords0);
        attrib.texcoords1 = std::move(texcoords1);
        attrib.skin_weights = std::move(skinWeights);
    }

    std::string* warn;
    std::string* err;
    MaterialReader* materialReader;
    std::vector<shape_t>& shapes;
    std::vector<material_t>& materials;

    std::vector<float> positions, weights, normals, texcoords, colors, texcoords0, texcoords1;
    std::vector<skin_weight_t> skinWeights;

    // The end of the padding behind the line being parsed (LineBuffer::PaddedEnd).
    const char* textEnd = nullptr;
    PrimGroup pending;                        // what the next flush exports
    bool heldFaceReady = false;               // pending holds one face, and it is ready (see ParseFace)
    std::vector<vertex_index_t> faceCorners;  // the face being read
    std::vector<vertex_index_t> spareCorners; // kept storage for a group's first face
    std::vector<vertex_index_t> scratch;      // the ear clipping's working list
    shape_t currentShape;

    std::vector<tag_t> tags;
    std::string currentName;
    int currentMaterial = -1;
    std::uint32_t currentSmoothingGroup = 0;
    std::map<std::string, int> materialMap;
    std::set<std::string> loadedMaterialFiles;
    int greatestV = -1;
    int greatestVn = -1;
    int greatestVt = -1;
    std::uint64_t lineNumber = 0;
};

} // namespace

bool fixIndex(int idx, int n, int* ret, bool allow_zero, const warning_context& context)
{
    if (idx > 0)
    {
        *ret = idx - 1;
        return true;
    }
    if (idx == 0)
    {
        if (context.warn)
            *context.warn +=
                "A zero value index found (will have a value of -1 for normal and tex indices. Line " +
                toString(context.line_number) + ").\n";
        *ret = -1;
        return allow_zero;
    }
    // Relative: -1 names the last record read so far. Both operands fit, so this cannot overflow.
    const std::int64_t resolved = std::int64_t{n} + idx;
    *ret = static_cast<int>(resolved);
    return resolved >= 0;
}

tag_sizes parseTagTriple(const char*& token)
{
    tag_sizes sizes;
    skipBlanks(token);
    sizes.num_ints = toInt(token);
    token = findIndexEnd(token);
    if (*token == '/')
    {
        ++token;
        skipBlanks(token);
        sizes.num_reals = toInt(token);
        token = findIndexEnd(token);
        if (*token == '/')
        {
            ++token;
            sizes.num_strings = parseInt(token);
        }
    }
    return sizes;
}

bool LoadObj(attrib_t* attrib, std::vector<shape_t>* shapes, std::vector<material_t>* materials,
             std::string* warn, std::string* err, std::istream* inStream, MaterialReader* readMatFn)
{
    if (!attrib || !shapes || !materials || !inStream)
        return false;
    try
    {
        ObjLoad load(warn, err, readMatFn, *shapes, *materials);
        return load.Run(*inStream, *attrib);
    }
    catch (const std::exception& e)
    {
        // The reader never throws; running out of memory on a huge file is reported instead.
        append(err, std::string("Failed to read the OBJ stream: ") + e.what() + "\n");
        return false;
    }
}

bool LoadObj(attrib_t* attrib, std::vector<shape_t>* shapes, std::vector<material_t>* materials,
             std::string* warn, std::string* err, const char* filename, const char* mtl_basedir)
{
    if (attrib)
    {
        attrib->vertices.clear();
        attrib->normals.clear();
        attrib->texcoords.clear();
        attrib->colors.clear();
        attrib->texcoords0.clear();
        attrib->texcoords1.clear();
    }
    if (shapes)
        shapes->clear();
    if (!attrib || !shapes || !materials)
        return false;

    const std::string name = filename ? filename : "";
    // Only regular files are opened: a folder opens like a file and fails at its first read, and
    // a pipe or device would block the load or never end it. A missing file keeps the plain
    // message below.
    if (const std::string reason = Zetorvin::NotARegularFileReason(name); !reason.empty())
    {
        if (err)
            *err = "Cannot open file [" + name + "]: " + reason + "\n";
        return false;
    }
    // safeGetline takes the lines from the file buffer's blocks: large blocks keep the reads few
    // (without the memory for one, the buffer's own blocks do). Declared before the file, so that
    // it outlives it.
    const std::unique_ptr<char[]> block(new (std::nothrow) char[fileBlock]);
    std::ifstream file;
    if (block)
        file.rdbuf()->pubsetbuf(block.get(), static_cast<std::streamsize>(fileBlock));
    if (filename)
        file.open(name, std::ios::binary);
    if (!file.is_open())
    {
        if (err)
            *err = "Cannot open file [" + name + "]\n";
        return false;
    }

    // Material files are looked up in the base folder. A folder that already ends in a separator
    // ('/' or '\') is used as it is, so "Resources/Models/" names real files on every system;
    // otherwise '/' is added.
    std::string baseDir = mtl_basedir ? mtl_basedir : "";
    if (!baseDir.empty() && baseDir.back() != '/' && baseDir.back() != '\\')
        baseDir += '/';

    MaterialFileReader materialReader(baseDir);
    return LoadObj(attrib, shapes, materials, warn, err, &file, &materialReader);
}

} // namespace objreader
