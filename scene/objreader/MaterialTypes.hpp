#pragma once

// The records of the MTL reader: one material and the options of one texture reference.

#include <map>
#include <string>

namespace objreader
{

struct texture_option_t
{
    int type = 0; // 0 none, 1 sphere, 2 cube top, 3 cube bottom, 4 cube front, 5 cube back,
                  // 6 cube left, 7 cube right
    float sharpness = 1.0f;
    float brightness = 0.0f;
    float contrast = 1.0f;
    float origin_offset[3] = {0.0f, 0.0f, 0.0f};
    float scale[3] = {1.0f, 1.0f, 1.0f};
    float turbulence[3] = {0.0f, 0.0f, 0.0f};
    int texture_resolution = -1;
    bool clamp = false;
    char imfchan = 'm';
    bool blendu = true;
    bool blendv = true;
    float bump_multiplier = 1.0f;
    std::string colorspace;
};

struct material_t
{
    std::string name;

    float ambient[3] = {0.0f, 0.0f, 0.0f};
    float diffuse[3] = {0.0f, 0.0f, 0.0f};
    float specular[3] = {0.0f, 0.0f, 0.0f};
    float transmittance[3] = {0.0f, 0.0f, 0.0f};
    float emission[3] = {0.0f, 0.0f, 0.0f};
    float shininess = 1.0f;
    float ior = 1.0f;
    float dissolve = 1.0f; // 1 is opaque
    int illum = 0;

    std::string ambient_texture;            // map_Ka
    std::string diffuse_texture;            // map_Kd
    std::string specular_texture;           // map_Ks
    std::string specular_highlight_texture; // map_Ns
    std::string bump_texture;               // map_bump, map_Bump, bump
    std::string displacement_texture;       // map_disp, map_Disp, disp
    std::string alpha_texture;              // map_d
    std::string reflection_texture;         // refl

    texture_option_t ambient_texture_option;
    texture_option_t diffuse_texture_option;
    texture_option_t specular_texture_option;
    texture_option_t specular_highlight_texture_option;
    texture_option_t bump_texture_option;
    texture_option_t displacement_texture_option;
    texture_option_t alpha_texture_option;
    texture_option_t reflection_texture_option;

    float roughness = 0.0f;           // Pr
    float metallic = 0.0f;            // Pm
    float sheen = 0.0f;               // Ps
    float clearcoat_thickness = 0.0f; // Pc
    float clearcoat_roughness = 0.0f; // Pcr
    float anisotropy = 0.0f;          // aniso
    float anisotropy_rotation = 0.0f; // anisor

    std::string roughness_texture; // map_Pr
    std::string metallic_texture;  // map_Pm
    std::string sheen_texture;     // map_Ps
    std::string emissive_texture;  // map_Ke
    std::string normal_texture;    // norm

    texture_option_t roughness_texture_option;
    texture_option_t metallic_texture_option;
    texture_option_t sheen_texture_option;
    texture_option_t emissive_texture_option;
    texture_option_t normal_texture_option;

    std::map<std::string, std::string> unknown_parameters;
};

} // namespace objreader
