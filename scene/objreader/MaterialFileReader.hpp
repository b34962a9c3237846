#pragma once

#include "objreader/MaterialReader.hpp"

#include <string>
#include <utility>

namespace objreader
{

// Finds material files in a search list of folders separated by ';' (empty: the name alone) and
// reads the first that opens.
class MaterialFileReader : public MaterialReader
{
public:
    explicit MaterialFileReader(std::string mtl_basedir) : m_mtlBaseDir(std::move(mtl_basedir)) {}
    ~MaterialFileReader() override;

    // True when a file was found and read to its end; the error text is never written.
    bool operator()(const std::string& matId, std::vector<material_t>* materials,
                    std::map<std::string, int>* matMap, std::string* warn, std::string* err) override;

private:
    std::string m_mtlBaseDir;
};

} // namespace objreader
