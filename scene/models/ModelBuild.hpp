#pragma once

// The CPU half of model loading, apart from the GPU: the OBJ reader's arrays into de-duplicated
// build shapes, with every index checked against the array it reads.

#include "ZeModel.hpp"
#include "objreader/ObjTypes.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Zetorvin
{

// One build shape per OBJ shape, in order. Fails, naming `path`, when a face corner indexes past
// the positions, colours, normals or texture coordinates it reads, or when a shape is too large
// for one upload. A shape without faces gives an empty build shape in its place.
std::vector<std::shared_ptr<ZeModel::Builder::BuildShape>>
BuildShapes(const objreader::attrib_t& attrib, const std::vector<objreader::shape_t>& shapes,
            const std::string& path);

// The message of a failed read: the reader's warnings and errors, then the model's file when they
// do not name it already (a parse error names only its line).
std::string ReadFailureMessage(const std::string& warn, const std::string& err, const std::string& path);

// Whether any build shape holds a triangle.
bool HasFaces(const std::vector<std::shared_ptr<ZeModel::Builder::BuildShape>>& shapes);

// Whether `count` elements of `elementSize` bytes fit the 32-bit byte count of one upload copy.
bool FitsOneCopy(size_t count, size_t elementSize);

// Fails, naming `path`, when the vertex or index bytes of one shape do not fit the 32-bit copy
// size of the upload.
void CheckShapeCopySize(size_t vertexCount, size_t indexCount, const std::string& path);

} // namespace Zetorvin
