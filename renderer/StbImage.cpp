// The one translation unit that holds stb_image's implementation for the whole engine. Only the
// two formats the engine reads are compiled in, so any other file is refused by the decoder.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_TGA
#include <stb_image.h>
