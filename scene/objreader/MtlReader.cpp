/*
 * Turns the text of a material file into material records and a map from name to list position.
 * MaterialFileReader tries the base folders in order and hands the first file that opens to
 * LoadMtl, which checks the pointers, runs readMaterials and turns exceptions into a false result
 * with a warning. readMaterials fills one working material line by line and copies it to the list
 * only when the next "newmtl" or the end of the stream shows that it is complete. Texture
 * references go through ParseTextureNameAndOption, which moves a cursor over the options up to the
 * file name. A failed read leaves partial results behind, so MaterialFileReader notes the list's
 * size beforehand and cuts back to it.
 */
#include "objreader/MtlReader.hpp"

#include "objreader/TokenParsing.hpp"

#include "FileChecks.hpp"

#include <cstring>
#include <exception>
#include <fstream>

namespace objreader
{

namespace
{

// The line begins with the key and a blank follows it.
bool isKey(const char* token, const char* key, std::size_t length)
{
    // The comparison stops at the end of a shorter line, so token[length] is read only when the
    // whole key matched and is at worst the terminating null.
    return std::strncmp(token, key, length) == 0 && isBlank(token[length]);
}

// For string literals: N counts the terminating null, so "newmtl" gives N = 7 and a key length of
// 6.
template <std::size_t N> bool isKey(const char* token, const char (&key)[N])
{
    return isKey(token, key, N - 1);
}

// A word runs up to the next space, tab or carriage return.
const char* wordEnd(const char*& token)
{
    // The caller's cursor moves to the start of the word but not past it; each caller sets it to
    // the returned end once it has looked at the word.
    skipBlanks(token);
    return findTokenEnd(token);
}

// Compares only the beginning of the word [begin, end), so a longer word such as "cube_top1" also
// matches "cube_top". The length test keeps the comparison from running on into the text behind
// the word.
bool startsWith(const char* begin, const char* end, const char* prefix)
{
    const std::size_t length = std::strlen(prefix);
    return static_cast<std::size_t>(end - begin) >= length && std::strncmp(begin, prefix, length) == 0;
}

// Consumes one word, whatever it is. A word that begins with neither "on" nor "off" counts as on.
bool parseOnOff(const char*& token)
{
    const char* end = wordEnd(token);
    bool value = true;
    if (startsWith(token, end, "on"))
        value = true;
    else if (startsWith(token, end, "off"))
        value = false;
    token = end;
    return value;
}

int parseTextureType(const char*& token)
{
    // No word in this table is the beginning of another, so the prefix match finds at most one
    // entry and the order does not matter.
    static constexpr struct
    {
        const char* word;
        int type;
    } types[] = {{"cube_top", 2},   {"cube_bottom", 3}, {"cube_left", 6}, {"cube_right", 7},
                 {"cube_front", 4}, {"cube_back", 5},   {"sphere", 1}};
    const char* end = wordEnd(token);
    int type = 0;
    for (const auto& t : types)
    {
        if (startsWith(token, end, t.word))
        {
            type = t.type;
            break;
        }
    }
    // An unknown word is skipped too and gives type 0, so that it is not taken for the start of
    // the file name.
    token = end;
    return type;
}

void commitMaterial(material_t& material, std::map<std::string, int>* material_map,
                    std::vector<material_t>* materials)
{
    // The id is the list's size before the append, so this must come before push_back. insert
    // leaves an existing name alone: if "wood" is stored at 2 and comes again at 5, both records
    // are in the list but the map still says 2.
    material_map->insert({material.name, static_cast<int>(materials->size())});
    materials->push_back(material);
}

// Each line is matched against the keys in turn: "newmtl", colours, scalars, "illum", "d", "Tr",
// textures, and last the unknown parameters. The map, list and stream must not be null; LoadMtl
// checks that.
void readMaterials(std::map<std::string, int>* material_map, std::vector<material_t>* materials,
                   std::istream* inStream, std::string* warning)
{
    material_t material;
    InitMaterial(&material);
    // These three flags tell which records the current material has had so far; they settle "d"
    // against "Tr" and the default diffuse colour, and start afresh at each "newmtl".
    bool hasD = false;
    bool hasTr = false;
    bool hasKd = false;
    std::uint64_t lineNumber = 0;
    // Kept apart from the other warnings and added after them, once the loop has ended.
    std::string dissolveWarnings;

    auto dissolveWarning = [&]()
    {
        dissolveWarnings += "Both `d` and `Tr` parameters defined for \"" + material.name +
                            "\". Use the value of `d` for dissolve (line " + toString(lineNumber) +
                            " in .mtl.)\n";
    };

    // Texture keys and the name and options they fill.
    struct TextureKey
    {
        const char* key;
        // Pointers to members let one loop serve all keys of a kind: material.*(k.name) is that
        // field in the working material.
        std::string material_t::*name;
        texture_option_t material_t::*option;
    };
    // Several keys may fill the same field, and then the last name read wins. The order of the
    // table is free although "map_d" begins "map_disp", because isKey wants a blank right behind
    // the key. The same holds for "Pc" and "Pcr" below.
    static const TextureKey textureKeys[] = {
        {"map_Ka", &material_t::ambient_texture, &material_t::ambient_texture_option},
        {"map_Kd", &material_t::diffuse_texture, &material_t::diffuse_texture_option},
        {"map_Ks", &material_t::specular_texture, &material_t::specular_texture_option},
        {"map_Ns", &material_t::specular_highlight_texture, &material_t::specular_highlight_texture_option},
        {"map_bump", &material_t::bump_texture, &material_t::bump_texture_option},
        {"map_Bump", &material_t::bump_texture, &material_t::bump_texture_option},
        {"bump", &material_t::bump_texture, &material_t::bump_texture_option},
        {"map_d", &material_t::alpha_texture, &material_t::alpha_texture_option},
        {"map_disp", &material_t::displacement_texture, &material_t::displacement_texture_option},
        {"map_Disp", &material_t::displacement_texture, &material_t::displacement_texture_option},
        {"disp", &material_t::displacement_texture, &material_t::displacement_texture_option},
        {"refl", &material_t::reflection_texture, &material_t::reflection_texture_option},
        {"map_Pr", &material_t::roughness_texture, &material_t::roughness_texture_option},
        {"map_Pm", &material_t::metallic_texture, &material_t::metallic_texture_option},
        {"map_Ps", &material_t::sheen_texture, &material_t::sheen_texture_option},
        {"map_Ke", &material_t::emissive_texture, &material_t::emissive_texture_option},
        {"norm", &material_t::normal_texture, &material_t::normal_texture_option},
    };
    struct ColorKey
    {
        const char* key;
        float (material_t::*color)[3];
    };
    // "Kt" and "Tf" are two spellings for the same field; the later record in the file wins.
    static const ColorKey colorKeys[] = {
        {"Ka", &material_t::ambient},       {"Kd", &material_t::diffuse},       {"Ks", &material_t::specular},
        {"Kt", &material_t::transmittance}, {"Tf", &material_t::transmittance}, {"Ke", &material_t::emission},
    };
    struct ScalarKey
    {
        const char* key;
        float material_t::*value;
    };
    static const ScalarKey scalarKeys[] = {
        {"Ni", &material_t::ior},
        {"Ns", &material_t::shininess},
        {"Pr", &material_t::roughness},
        {"Pm", &material_t::metallic},
        {"Ps", &material_t::sheen},
        {"Pc", &material_t::clearcoat_thickness},
        {"Pcr", &material_t::clearcoat_roughness},
        {"aniso", &material_t::anisotropy},
        {"anisor", &material_t::anisotropy_rotation},
    };

    std::string line;
    // Peeking before each line means that a final line end does not yield one more empty line. A
    // failed stream also peeks as the end, which is why LoadMtl asks for bad() afterwards.
    while (inStream->peek() != std::char_traits<char>::eof())
    {
        safeGetline(*inStream, line);
        ++lineNumber;
        // A texture's file name runs to the end of the line, so blanks left here would become part
        // of the name.
        while (!line.empty() && isBlank(line.back()))
            line.pop_back();
        // A byte-order mark before the first record would hide that record's key.
        const char* text = lineNumber == 1 ? skipByteOrderMark(line.c_str()) : line.c_str();
        const char* token = recordStart(text);
        if (!token)
            continue;

        if (isKey(token, "newmtl"))
        {
            // Records before the first "newmtl" land in a material without a name, which is
            // dropped here rather than stored.
            if (!material.name.empty())
                commitMaterial(material, material_map, materials);
            InitMaterial(&material);
            hasD = hasTr = hasKd = false;
            token += 6;
            material.name = parseString(token);
            if (material.name.empty() && warning)
                *warning += "empty material name in `newmtl`\n";
            continue;
        }

        // The inner loops can only break out of themselves; this flag carries the match out, so
        // that the line is not tried against the later keys.
        bool handled = false;
        for (const ColorKey& k : colorKeys)
        {
            const std::size_t keyLength = std::strlen(k.key);
            if (isKey(token, k.key, keyLength))
            {
                token += keyLength;
                float(&color)[3] = material.*(k.color);
                parseReal3(&color[0], &color[1], &color[2], token);
                // Noted so that a "map_Kd" further down does not replace a colour the file has
                // given.
                if (k.color == &material_t::diffuse)
                    hasKd = true;
                handled = true;
                break;
            }
        }
        if (handled)
            continue;
        for (const ScalarKey& k : scalarKeys)
        {
            const std::size_t keyLength = std::strlen(k.key);
            if (isKey(token, k.key, keyLength))
            {
                token += keyLength;
                material.*(k.value) = parseReal(token);
                handled = true;
                break;
            }
        }
        if (handled)
            continue;

        if (isKey(token, "illum"))
        {
            token += 5;
            material.illum = parseInt(token);
            continue;
        }
        if (isKey(token, "d"))
        {
            token += 1;
            material.dissolve = parseReal(token);
            // "d" wins in either order. After "Tr 0.2" the dissolve is 0.8, and a following "d
            // 0.5" makes it 0.5 with a warning.
            if (hasTr)
                dissolveWarning();
            hasD = true;
            continue;
        }
        if (isKey(token, "Tr"))
        {
            token += 2;
            const float value = parseReal(token);
            // With "d 0.5" already read, "Tr 0.2" changes nothing but the warnings. Without it,
            // the transparency is turned into opacity: 1 - 0.2 = 0.8.
            if (hasD)
                dissolveWarning();
            else
                material.dissolve = 1.0f - value;
            hasTr = true;
            continue;
        }

        for (const TextureKey& k : textureKeys)
        {
            const std::size_t keyLength = std::strlen(k.key);
            if (isKey(token, k.key, keyLength))
            {
                // The one character skipped is the blank that isKey has just found, so this never
                // steps past the terminating null.
                const char* text = token + keyLength + 1;
                std::string& name = material.*(k.name);
                if (k.name == &material_t::alpha_texture)
                    name = text; // stays when the reference holds no file name
                // The options are written over those already there. When "map_bump" is followed by
                // "bump", the second reference keeps each option of the first that it does not set
                // itself.
                ParseTextureNameAndOption(&name, &(material.*(k.option)), text);
                // Only a "Kd" that came earlier prevents this; one that comes later simply
                // overwrites the grey.
                if (k.name == &material_t::diffuse_texture && !hasKd)
                {
                    // A diffuse texture without a diffuse colour is lit by a mid grey.
                    material.diffuse[0] = material.diffuse[1] = material.diffuse[2] = 0.6f;
                }
                handled = true;
                break;
            }
        }
        if (handled)
            continue;

        // Unknown parameter: the key runs to the first space (or, without one, the first tab).
        const char* separator = std::strchr(token, ' ');
        if (!separator)
            separator = std::strchr(token, '\t');
        // The value is the rest of the line: "foo 1 2" stores "1 2" under "foo". The first value
        // of a repeated key stays, and a line without a separator is dropped.
        if (separator)
            material.unknown_parameters.insert({std::string(token, separator), std::string(separator + 1)});
    }

    // The last material has no "newmtl" behind it to store it. There is no test of the name here,
    // so even an empty stream adds one default material, entered under the empty name.
    commitMaterial(material, material_map, materials);
    if (warning)
        *warning += dissolveWarnings;
}

} // namespace

void InitMaterial(material_t* material)
{
    *material = material_t{};
    // Must follow the assignment, which resets every field, this one included, to the defaults of
    // the struct.
    material->bump_texture_option.imfchan = 'l';
}

bool LoadMtl(std::map<std::string, int>* material_map, std::vector<material_t>* materials,
             std::istream* inStream, std::string* warning)
{
    if (!material_map || !materials || !inStream)
        return false;
    try
    {
        readMaterials(material_map, materials, inStream, warning);
        // A read error ends the loop like the end of the file would, but the file was not read.
        if (!inStream->bad())
            return true;
        if (warning)
            *warning += "Failed to read the material file: a read of the stream failed\n";
        // The materials read up to the break, the unfinished last one included, are in the list
        // and map by now. Removing them is left to the caller, as MaterialFileReader does.
        return false;
    }
    catch (const std::exception& e)
    {
        // The reader never throws; a read error of the stream, or running out of memory on a
        // huge file, is reported instead.
        if (warning)
            *warning += std::string("Failed to read the material file: ") + e.what() + "\n";
        // Here the loop was left midway: the material in work was not stored and the collected "d"
        // and "Tr" warnings are lost, but materials completed earlier remain in the list.
        return false;
    }
}

bool ParseTextureNameAndOption(std::string* texname, texture_option_t* texopt, const char* linebuf)
{
    const char* token = linebuf;
    if (*token == '\r')
        return false;
    bool found = false;
    std::string name;
    // Moves the cursor past the flag and its blank only on a match. As the blank is required, "-t"
    // does not take "-type" or "-texres", and the order of the tests below is free.
    auto isFlag = [&token](const char* flag)
    {
        const std::size_t length = std::strlen(flag);
        if (!isKey(token, flag, length))
            return false;
        token += length + 1;
        return true;
    };
    // Each pass consumes one option with its values, or the file name. For "-clamp on wood
    // plank.png" the first pass sets clamp and the second takes "wood plank.png" as the name.
    while (*token != '\r' && *token != '\n' && *token != '\0')
    {
        skipBlanks(token);
        if (isFlag("-blendu"))
            texopt->blendu = parseOnOff(token);
        else if (isFlag("-blendv"))
            texopt->blendv = parseOnOff(token);
        else if (isFlag("-clamp"))
            texopt->clamp = parseOnOff(token);
        else if (isFlag("-boost"))
            texopt->sharpness = parseReal(token, 1.0);
        else if (isFlag("-bm"))
            texopt->bump_multiplier = parseReal(token, 1.0);
        else if (isFlag("-o"))
            parseReal3(&texopt->origin_offset[0], &texopt->origin_offset[1], &texopt->origin_offset[2],
                       token);
        else if (isFlag("-s"))
            parseReal3(&texopt->scale[0], &texopt->scale[1], &texopt->scale[2], token, 1.0, 1.0, 1.0);
        else if (isFlag("-t"))
            parseReal3(&texopt->turbulence[0], &texopt->turbulence[1], &texopt->turbulence[2], token);
        else if (isFlag("-type"))
            texopt->type = parseTextureType(token);
        else if (isFlag("-texres"))
            texopt->texture_resolution = parseInt(token);
        else if (isFlag("-imfchan"))
        {
            const char* end = wordEnd(token);
            // A channel is a single character; a longer word is skipped and the channel stays as
            // it was.
            if (end - token == 1)
                texopt->imfchan = *token;
            token = end;
        }
        else if (isFlag("-mm"))
            parseReal2(&texopt->brightness, &texopt->contrast, token, 0.0, 1.0);
        else if (isFlag("-colorspace"))
            texopt->colorspace = parseString(token);
        else
        {
            // The file name runs to the end of the text, blanks included: it ends the options.
            name = token;
            // Puts the cursor on the terminating null, which ends the loop. An option written
            // behind the file name therefore counts as part of the name.
            token += name.size();
            found = true;
        }
    }
    // Without a file name the caller's text stays untouched; readMaterials relies on this for the
    // alpha texture, whose name it sets beforehand.
    if (found)
        *texname = name;
    return found;
}

MaterialReader::~MaterialReader() = default;

MaterialFileReader::~MaterialFileReader() = default;

namespace
{

// Only regular files are read: a device or pipe named as a library would never end.
bool openMaterialFile(const std::string& path, std::ifstream& file)
{
    // Tested before opening, since opening a pipe can already block.
    if (Zetorvin::WhatPathHolds(path) != Zetorvin::PathHolds::regularFile)
        return false;
    file.open(path, std::ios::binary);
    return file.is_open();
}

} // namespace

// The base folder text may list several folders separated by ';'. They are tried from left to
// right, and the first file that opens decides the result, even when reading it fails.
bool MaterialFileReader::operator()(const std::string& matId, std::vector<material_t>* materials,
                                    std::map<std::string, int>* matMap, std::string* warn,
                                    std::string* /*err*/)
{
    std::vector<std::string> folders;
    if (m_mtlBaseDir.empty())
    {
        // One empty folder stands for no base folder, so that the loop below tries the name just
        // as it is given.
        folders.emplace_back();
    }
    else
    {
        std::size_t start = 0;
        while (start < m_mtlBaseDir.size())
        {
            const std::size_t semicolon = m_mtlBaseDir.find(';', start);
            if (semicolon == std::string::npos)
            {
                folders.push_back(m_mtlBaseDir.substr(start));
                break;
            }
            // "a;b/" gives "a" and "b/". An empty part, as in "a;;b", becomes an empty folder,
            // while a ';' at the very end adds none, because the loop stops once start reaches the
            // size.
            folders.push_back(m_mtlBaseDir.substr(start, semicolon - start));
            start = semicolon + 1;
        }
    }
    for (const std::string& folder : folders)
    {
        std::string path;
        // matId is then used unchanged, so a relative name is looked up from the working
        // directory.
        if (folder.empty())
            path = matId;
        else if (folder.back() == '/')
            path = folder + matId;
        else
            path = folder + "/" + matId;
        std::ifstream file;
        if (openMaterialFile(path, file))
        {
            // The list may already hold materials of earlier libraries; this count marks where
            // those of this file begin.
            const std::size_t materialCount = materials ? materials->size() : 0;
            if (LoadMtl(matMap, materials, &file, warn))
                return true;
            // A file whose read broke off is not a library that was read: what it gave so far
            // is taken back, so that no material of it is used.
            if (materials && matMap)
            {
                materials->resize(materialCount);
                // The names this file added are those with a position at or beyond the old size:
                // with 3 materials before, ids 3 and up go. Earlier names still have their old
                // ids, because commitMaterial never replaces an entry. Without this step the map
                // would point past the end of the shortened list.
                std::erase_if(*matMap, [&](const auto& entry)
                              { return entry.second >= static_cast<int>(materialCount); });
            }
            if (warn)
                *warn += "Material file [ " + path +
                         " ] could not be read to its end; its materials are not "
                         "used.\n";
            // The remaining folders are not tried. ObjLoad goes on with the next file name of its
            // "mtllib" record, if there is one.
            return false;
        }
    }
    if (warn)
        *warn += "Material file [ " + matId + " ] not found in a path : " + m_mtlBaseDir + "\n";
    return false;
}

} // namespace objreader
