#pragma once

// The OBJ reader: model files (with the engine's "vc", "vt0" and "vt1" records, four-component
// "vt" and colours on "v") into vertex data, shapes and materials. It never throws: each load
// returns a bool and appends its messages to the optional (null-able) warning and error texts.

#include "objreader/MaterialFileReader.hpp"
#include "objreader/MaterialReader.hpp"
#include "objreader/MaterialTypes.hpp"
#include "objreader/MtlReader.hpp"
#include "objreader/ObjTypes.hpp"
#include "objreader/ShapeAssembly.hpp"
#include "objreader/TokenParsing.hpp"

#include <istream>
#include <string>
#include <vector>

namespace objreader
{

// File form. Empties the attribute lists and the shape list, then reads the file; materials are
// appended to. mtl_basedir names the folder (or ';'-separated folders) of the material files; a
// separator is added unless it already ends in '/' or '\\'. A file that cannot be opened
// replaces err with "Cannot open file [<name>]\n".
bool LoadObj(attrib_t* attrib, std::vector<shape_t>* shapes, std::vector<material_t>* materials,
             std::string* warn, std::string* err, const char* filename, const char* mtl_basedir = nullptr);

// Stream form. Appends to the shape and material lists; the attribute set is written only when the
// whole stream was read. Without a material reader "mtllib" records are ignored.
bool LoadObj(attrib_t* attrib, std::vector<shape_t>* shapes, std::vector<material_t>* materials,
             std::string* warn, std::string* err, std::istream* inStream,
             MaterialReader* readMatFn = nullptr);

// Turns an index as written (1-based, or negative relative to the count read so far) into a
// 0-based one. Zero warns and yields -1; it succeeds only when allow_zero is set.
bool fixIndex(int idx, int n, int* ret, bool allow_zero, const warning_context& context);

// Reads "v" operands: x y z, then up to four numbers (a weight, or a colour with alpha). Returns
// 3, 4 or 7. text_end, when given, is the end of the readable text behind the cursor (the
// reader passes its line's LineBuffer::PaddedEnd, so that tryParseDouble may scan words);
// without it each number is read within its token, with the same result.
inline int parseVertexWithColor(float* x, float* y, float* z, float* r, float* g, float* b, float* a,
                                const char*& token, double default_x = 0.0, double default_y = 0.0,
                                double default_z = 0.0, const char* text_end = nullptr)
{
    *x = readReal(token, text_end, default_x);
    *y = readReal(token, text_end, default_y);
    *z = readReal(token, text_end, default_z);
    double extra[4] = {};
    int found = 0;
    while (found < 4)
    {
        skipBlanks(token);
        if (*token == '\0') // the usual end of a "v" line, decided without the number scan
            break;
        const char* next = token;
        if (!readNumber(next, text_end, extra[found]))
            break;
        token = next;
        ++found;
    }
    *r = *g = *b = *a = 1.0f;
    if (found == 1)
    {
        *r = static_cast<float>(extra[0]);
        return 4;
    }
    if (found == 4)
    {
        *r = static_cast<float>(extra[0]);
        *g = static_cast<float>(extra[1]);
        *b = static_cast<float>(extra[2]);
        *a = static_cast<float>(extra[3]);
        return 7;
    }
    return 3;
}

// Reads the "ints/reals/strings" counts of a "t" record; counts not written are 0.
tag_sizes parseTagTriple(const char*& token);

} // namespace objreader
