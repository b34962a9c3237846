#pragma once

#include <string>

namespace Zetorvin
{

// The compiled-in resource folders and shader-file suffixes. A path is a folder and a stored
// name joined as they are: every folder ends in "/".
struct ResourcePaths
{
    // The process's working directory as a narrow-character path, taken on the first call and
    // kept. Nothing is taken before main: where the narrow character set cannot spell the folder's
    // name (a Windows code page), or there is no working directory, the call raises a
    // runtime_error naming the failure instead of ending the process before main. The engine
    // reads it only to name the folder in the message of a file it could not find, so a folder
    // of such a name fails no load that would otherwise succeed.
    static const std::string& WorkingDirectory();
    static const std::string modelsFolder;
    static const std::string shaderFolder;
    static const std::string texturesFolder;
    static const std::string fontsFolder;
    static const std::string levelDataFolder;
    static const std::string vertexSuffix;
    static const std::string fragmentSuffix;
    static const std::string computeSuffix;
};

} // namespace Zetorvin
