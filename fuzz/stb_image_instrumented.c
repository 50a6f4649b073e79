// The installed stb_image decoder, compiled here with the fuzzer's instrumentation.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
