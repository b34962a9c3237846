#pragma once

#include "objreader/MaterialTypes.hpp"

#include <map>
#include <string>
#include <vector>

namespace objreader
{

// Reads the material file that an "mtllib" record names: appends its materials to the list and
// enters each name with its position in the list into the map. The texts are optional (null).
class MaterialReader
{
public:
    MaterialReader() = default;
    MaterialReader(const MaterialReader&) = delete;
    MaterialReader& operator=(const MaterialReader&) = delete;
    virtual ~MaterialReader();

    virtual bool operator()(const std::string& matId, std::vector<material_t>* materials,
                            std::map<std::string, int>* matMap, std::string* warn, std::string* err) = 0;
};

} // namespace objreader
