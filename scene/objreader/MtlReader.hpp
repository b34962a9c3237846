#pragma once

// The MTL reader: material files into material records.

#include "objreader/MaterialFileReader.hpp"
#include "objreader/MaterialTypes.hpp"

#include <istream>
#include <map>
#include <string>
#include <vector>

namespace objreader
{

// Sets the defaults of a material (imfchan 'l' for the bump texture, 'm' for the others).
void InitMaterial(material_t* material);

// Reads the whole stream, appending one material per "newmtl" (and the last one whatever its
// name) to the list and entering each name with its position into the map (the first id of a
// name stays). The warning text may be null. False when the stream's read broke off (a read
// error, or no memory for a line), which is reported in the warnings.
bool LoadMtl(std::map<std::string, int>* material_map, std::vector<material_t>* materials,
             std::istream* inStream, std::string* warning);

// Parses the text after a texture key into options and a file name. True when a file name was
// found, which is then stored; options are stored either way.
bool ParseTextureNameAndOption(std::string* texname, texture_option_t* texopt, const char* linebuf);

} // namespace objreader
