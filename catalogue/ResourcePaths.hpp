#pragma once

#include <string>

namespace Zetorvin
{

// The compiled-in resource folders and shader-file suffixes. A path is a folder and a stored
// name joined as they are: every folder ends in "/".
struct ResourcePaths
{
    // The process's working directory when the program started (before any window exists).
    static const std::string workingDirectory;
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
