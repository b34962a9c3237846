#pragma once

// Whether a shader file holds a whole SPIR-V module. The driver is handed only code that passes:
// what it does with an incomplete module is undefined (a cut-off file has been seen to leave the
// CPU driver's compiler spinning).

#include <cstdint>
#include <span>

namespace Zetorvin
{

// The code, in host order, has the SPIR-V magic number and a whole five-word header; every
// instruction's word count is at least one and ends inside the code; the module declares an
// entry point; and its last instruction ends a function, as the last section of every module
// that has an entry point holds the function bodies. A file cut off anywhere but after its
// last function fails one of these.
bool SpirvModuleComplete(std::span<const uint32_t> words);

} // namespace Zetorvin
