#pragma once

#include "ZeBuffer.hpp"

#include <cstddef>

namespace Zetorvin
{

// Copies one block into a persistently mapped uniform buffer (the buffer's whole size) and
// flushes the mapping.
void UploadUniformBlock(ZeBuffer& buffer, const void* block, size_t size);

template <typename Block> void UploadUniformBlock(ZeBuffer& buffer, const Block& block)
{
    UploadUniformBlock(buffer, &block, sizeof(Block));
}

} // namespace Zetorvin
